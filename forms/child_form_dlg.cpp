/*
 * Gives the embedded forms a common base. The constructor turns the dialog into a fixed-size child
 * widget with the skin's static font and child background colour. Each Add helper creates one
 * control parented to the form, names it from its numeric id through ControlName and places it at
 * the given rectangle. The form owns every control through Qt parenting, so callers keep only the
 * returned pointers.
 */
#include "forms/child_form_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "app/application_app.h"
#include "controls/skin_font.h"
#include "controls/t_static.h"
#include "forms/config_form_dlg.h"
#include "i18n/window_translation.h"

CChildFormDlg::CChildFormDlg(const CApplicationApp& app, QSize size, QWidget* parent)
    : CTDialog(parent), app_(app) {
  // A plain child widget: a dialog with a parent would open a window of its own.
  setWindowFlags(Qt::Widget);
  setFixedSize(size);
  // The edits, lists and radio buttons made below set no font, so they take this one from the
  // form.
  setFont(SkinFont(FontFace(app_.style), app_.style.StaticFontWeight, app_.style.StaticFontHeight));
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app_.style.ChildBkColor));
}

CTStatic* CChildFormDlg::AddLabel(const char* key, const QRect& geometry) {
  return MakeFormLabel(app_, this, 0, key, geometry);
}

QComboBox* CChildFormDlg::AddList(int id, const QRect& geometry) {
  auto* list = new QComboBox(this);
  list->setObjectName(ControlName(id));
  list->setGeometry(geometry);
  return list;
}

QLineEdit* CChildFormDlg::AddEdit(int id, int maxLength, Input input, const QRect& geometry) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(ControlName(id));
  edit->setGeometry(geometry);
  edit->setMaxLength(maxLength);
  // The pattern also accepts the empty text, so a digits edit can be cleared; "12a" is refused.
  if (input == Input::kDigits) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  }
  return edit;
}

QRadioButton* CChildFormDlg::AddRadioButton(int id, const char* key, const QRect& geometry) {
  auto* button = new QRadioButton(TrKey(key), this);
  button->setObjectName(ControlName(id));
  button->setGeometry(geometry);
  return button;
}
