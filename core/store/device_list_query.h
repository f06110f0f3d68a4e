#pragma once
// Statement texts of the device list queries: the sort column of a sort key
// and the search filter. The search text is always bound as parameter ?1,
// never pasted into a statement; the filter calls contains_text (see
// store/search_functions.h). Pure functions; any thread.

#include <string>
#include <string_view>

// The ap_info column of a sort key 0..kDeviceSortKeyCount-1; any other key
// sorts by ip_num, the column of key 1.
inline constexpr int kDeviceSortKeyCount = 14;
const char* DeviceSortColumn(int sortKey);

// The index that orders rows by a sort key ("ap_info_by_<column>"), and the
// one over search_text, which the filter's SearchMirror reads in full.
std::string DeviceSortIndex(int sortKey);
inline constexpr const char* kSearchIndex = "ap_info_by_search_text";

// The WHERE condition for a non-empty search text bound to ?1, column by
// column: the list filter itself matches in its SearchMirror, which cannot
// tell the columns of a text that holds their separator byte.
std::string DeviceSearchCondition();

// "SELECT count(*) ..." for the number of rows matching a search text (all
// rows for an empty one).
std::string DeviceCountStatement(std::string_view searchText);

// Without a search text, the records of one page (LIMIT ?1 OFFSET ?2), ties
// ordered by ID in the same direction so that pages never overlap. Each row
// starts with the number of all rows, then the DeviceColumnList(true)
// columns. It walks the sort key's index and reads only the page's rows.
std::string DevicePageStatement(int sortKey, bool ascending);

// With a search text the page is built in three steps, so that the filter
// runs once and only the page's rows are read whole: the IDs of the matching
// rows (?1 bound to the text; the filter's SearchMirror gives them instead
// unless the text holds the separator byte); the IDs of every row in the order of
// DevicePageStatement, read from the sort key's index alone; and one row's DeviceColumnList(true)
// columns by its ID (?1).
std::string DeviceMatchStatement();
std::string DeviceOrderStatement(int sortKey, bool ascending);
std::string DeviceByIdStatement();
