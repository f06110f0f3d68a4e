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

#include "controls/t_dialog.h"

struct CApplicationApp;
class CTStatic;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CChildFormDlg : public CTDialog {
  Q_OBJECT
 protected:
  CChildFormDlg(const CApplicationApp& app, QSize size, QWidget* parent);

  CTStatic* AddLabel(const char* key, const QRect& geometry);
  QComboBox* AddList(int id, const QRect& geometry);
  enum class Input { kAnyText, kDigits };
  QLineEdit* AddEdit(int id, int maxLength, Input input, const QRect& geometry);
  QRadioButton* AddRadioButton(int id, const char* key, const QRect& geometry);

  const CApplicationApp& app_;
};
