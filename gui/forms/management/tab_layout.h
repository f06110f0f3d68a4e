#pragma once
// The grid the management dialog's IP, VLAN and reboot schedule tabs are laid
// out on: a column of labels and a column of fields, a row each, lined up
// with the Wireless tab's left column.

#include <QRect>

namespace tab_layout {
inline constexpr int kTop = 16;
inline constexpr int kRowPitch = 34;
inline constexpr int kRowHeight = 24;
inline constexpr int kLabelLeft = 20;
inline constexpr int kLabelWidth = 160;
inline constexpr int kFieldLeft = 185;

inline int RowTop(int row) { return kTop + row * kRowPitch; }
inline QRect LabelRect(int row) { return {kLabelLeft, RowTop(row), kLabelWidth, kRowHeight}; }
inline QRect FieldRect(int row, int width) { return {kFieldLeft, RowTop(row), width, kRowHeight}; }
}  // namespace tab_layout
