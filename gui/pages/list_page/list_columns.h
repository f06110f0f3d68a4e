#pragma once
// The columns of a device list page: what each grid column shows, its header
// and width, and the store's sort key it orders by. Each page keeps its own
// table; the shared page code fills rows and maps header clicks through it.

#include <QString>
#include <span>

#include "model/ap_info_stu.h"
#include "store/device_list_text.h"

inline constexpr int kUnsortable = -1;
// The key of columns the table gives no key: the IP address.
inline constexpr int kDefaultSortKey = 1;

struct ListColumn {
  PageColumn content;
  const char* header;  // English; translated when the header is written
  int width;           // pixels
  int sortKey;         // store sort key, or kUnsortable
};

using ListColumns = std::span<const ListColumn>;

// The store's key for a grid column; kDefaultSortKey for a column without one.
int SortKeyOfColumn(ListColumns columns, int column);
bool IsSortableColumn(ListColumns columns, int column);
// The grid column showing `content`, or -1.
int ColumnOf(ListColumns columns, PageColumn content);

// DeviceColumnText as the grid shows it.
QString DeviceCellText(PageColumn content, const ap_info_stu& record);
