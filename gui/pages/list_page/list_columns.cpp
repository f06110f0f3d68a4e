/*
 * Maps a page's ListColumns table to store sort keys and column positions, checking every column
 * index against the table's size.
 */
#include "pages/list_page/list_columns.h"

// A column out of range or marked kUnsortable gives kDefaultSortKey (1), so the store is always
// given a key.
int SortKeyOfColumn(ListColumns columns, int column) {
  if (column < 0 || column >= static_cast<int>(columns.size())) return kDefaultSortKey;
  const int key = columns[column].sortKey;
  return key == kUnsortable ? kDefaultSortKey : key;
}

bool IsSortableColumn(ListColumns columns, int column) {
  return column >= 0 && column < static_cast<int>(columns.size()) &&
         columns[column].sortKey != kUnsortable;
}

int ColumnOf(ListColumns columns, PageColumn content) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].content == content) return static_cast<int>(i);
  }
  return -1;
}

QString DeviceCellText(PageColumn content, const ap_info_stu& record) {
  return QString::fromStdString(DeviceColumnText(content, record));
}
