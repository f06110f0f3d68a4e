#include "forms/child_form_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "controls/skin_font.h"
#include "controls/t_static.h"
#include "forms/config_form_dlg.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

namespace {
// Notes about a device's value, set apart from the labels.
const QColor kNoteColour(166, 86, 0);
}  // namespace

CChildFormDlg::CChildFormDlg(const CApplicationApp& app, QSize size, QWidget* parent)
    : CTDialog(parent), app_(app) {
  // A plain child widget: a dialog with a parent would open a window of its own.
  setWindowFlags(Qt::Widget);
  setFixedSize(size);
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
  if (input == Input::kDigits) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  }
  return edit;
}

CTStatic* CChildFormDlg::AddNote(const QRect& geometry) {
  auto* note = new CTStatic(this);
  note->setGeometry(geometry);
  // Two lines of the smaller font fit beside a field's row.
  note->SetStaticStyle(FontFace(app_.style), app_.style.StaticFontWeight,
                       std::max(1, app_.style.StaticFontHeight - 3), kNoteColour,
                       ToQColor(app_.style.StaticFontBkColor));
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  note->hide();
  return note;
}

void CChildFormDlg::ShowNote(CTStatic* note, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  note->setText(shown);
  // A text too long for two lines still shows whole in the tip.
  note->setToolTip(shown);
  note->setVisible(!shown.isEmpty());
}
