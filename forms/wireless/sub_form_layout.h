#pragma once
// The grid the security sub-forms are laid out on, so they line up with the
// Wireless tab's right-hand column they are shown in.

#include <QRect>

namespace sub_form_layout {
inline constexpr int kWidth = 330;
inline constexpr int kRowPitch = 34;
inline constexpr int kRowHeight = 24;
inline constexpr int kLabelWidth = 110;
inline constexpr int kFieldLeft = 115;
inline constexpr int kFieldWidth = kWidth - kFieldLeft - 5;

inline QRect LabelRect(int row) { return {0, row * kRowPitch, kLabelWidth, kRowHeight}; }
inline QRect FieldRect(int row) { return {kFieldLeft, row * kRowPitch, kFieldWidth, kRowHeight}; }
}  // namespace sub_form_layout
