#pragma once
// The grid the security sub-forms are laid out on, so they line up with the
// Wireless tab's right-hand column they are shown in: a label, a field and
// the note beside the field.

#include <QRect>

namespace sub_form_layout {
inline constexpr int kRowPitch = 34;
inline constexpr int kRowHeight = 24;
inline constexpr int kLabelWidth = 110;
inline constexpr int kFieldLeft = 115;
inline constexpr int kFieldWidth = 210;
inline constexpr int kNoteLeft = kFieldLeft + kFieldWidth + 5;
inline constexpr int kNoteWidth = 140;
inline constexpr int kWidth = kNoteLeft + kNoteWidth;

inline QRect LabelRect(int row) { return {0, row * kRowPitch, kLabelWidth, kRowHeight}; }
inline QRect FieldRect(int row) { return {kFieldLeft, row * kRowPitch, kFieldWidth, kRowHeight}; }
// Two lines beside the field, centred on its row (the first row's from the
// form's top edge).
inline QRect NoteRect(int row) {
  return {kNoteLeft, row == 0 ? 0 : row * kRowPitch - 2, kNoteWidth, kRowHeight + 4};
}
}  // namespace sub_form_layout
