#pragma once
// What a device list page remembers between refreshes: sort column and
// direction, page number and search text. The first header click on a
// column sorts it ascending; a click on the column already sorted turns its
// direction. A plain value; user-interface thread.

#include <string>

struct ListPageState {
  int sortColumn;
  // Queries pass its negation as the ascending flag: the first display is
  // descending.
  bool directionFlag = true;
  int pageNumber = 1;
  std::string searchText;

  explicit ListPageState(int initialSortColumn) : sortColumn(initialSortColumn) {}

  bool Ascending() const { return !directionFlag; }
  // A header click on a sortable column: page 1 of that column, ascending
  // when it is a new column, else the other way round.
  void SortByHeader(int column) {
    directionFlag = column == sortColumn ? !directionFlag : false;
    sortColumn = column;
    pageNumber = 1;
  }
};
