#pragma once
// CChildFormDlg: the base of the forms that sit inside another dialog (the
// management dialog's tabs and their sub-forms): a borderless child in the
// skin's background colour and static font, with helpers for its labels,
// lists and edits. Shown without a parent it is a window of its own, which
// tests and screenshots use.
//
// User-interface thread only.

#include <QRect>
#include <QSize>
#include <string>

#include "controls/t_dialog.h"

struct CApplicationApp;
class CTStatic;
class QComboBox;
class QLineEdit;

class CChildFormDlg : public CTDialog {
  Q_OBJECT
 public:
  // Shows the text in a note made by AddNote, or hides the note when the
  // text is empty.
  static void ShowNote(CTStatic* note, const std::string& text);

 protected:
  CChildFormDlg(const CApplicationApp& app, QSize size, QWidget* parent);

  CTStatic* AddLabel(const char* key, const QRect& geometry);
  QComboBox* AddList(int id, const QRect& geometry);
  enum class Input { kAnyText, kDigits };
  QLineEdit* AddEdit(int id, int maxLength, Input input, const QRect& geometry);
  // A note beside a field, smaller and in a warning colour, on up to two
  // lines; hidden until it has a text.
  CTStatic* AddNote(const QRect& geometry);

  const CApplicationApp& app_;
};
