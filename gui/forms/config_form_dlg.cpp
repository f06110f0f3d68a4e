/*
 * Provides the frameless, modal, draggable config form with a bold title strip and a close button.
 * It also holds the shared label factory MakeFormLabel and a skinned text-button helper. Control
 * ids become object names through ControlName, which is how the forms tag their controls.
 * paintEvent draws a one-pixel edge in the skin's line colour on top of the base painting.
 */
#include "forms/config_form_dlg.h"

#include <QPainter>

#include "controls/t_button_picture.h"
#include "controls/t_static.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"

// An object name is the decimal id, so 1003 becomes "1003". Separate forms reuse the same id under
// different parents.
QString ControlName(int id) { return QString::number(id); }

CConfigFormDlg::CConfigFormDlg(const CApplicationApp& app, const char* titleKey, int titleId,
                               QSize size, QWidget* parent)
    : CTDialog(parent), app_(app), title_(new CTStatic(this)), close_(new CTButtonPicture(this)) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setModal(true);
  setFixedSize(size);
  // The same translated key serves as both the window title and the title strip's text.
  setWindowTitle(TrKey(titleKey));
  SetDragToMove(true);
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app_.style.ChildBkColor));

  title_->setObjectName(ControlName(titleId));
  title_->setText(TrKey(titleKey));
  title_->setGeometry(0, 0, size.width(), kTitleHeight);
  title_->setIndent(12);
  // The title uses weight 700 (bold), unlike the labels, which use StaticFontWeight.
  title_->SetStaticStyle(FontFace(app_.style), 700, app_.style.StaticFontHeight,
                         ToQColor(app_.style.StaticFontTextColor),
                         ToQColor(app_.style.GridTitleBkColor));
  title_->SetTransparent(false);
  // Dragging the strip moves the form like dragging the background does.
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);

  close_->setObjectName(ControlName(1003));
  // The 17 by 15 close button sits 10 pixels in from the right edge: for a form 500 wide, x is 500
  // - 27 = 473.
  close_->setGeometry(size.width() - 27, 8, 17, 15);
  close_->SetImage(app_.SkinFile(app_.skin.closeConfig));
  close_->setToolTip(TrKey("Close"));
  // Closing rejects the dialog, so a caller waiting on exec gets a rejected result.
  connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
}

CTStatic* MakeFormLabel(const CApplicationApp& app, QWidget* parent, int id, const char* key,
                        const QRect& geometry) {
  auto* label = new CTStatic(TrKey(key), parent);
  // An id of 0 leaves the label unnamed, as both AddLabel helpers can pass.
  if (id != 0) label->setObjectName(ControlName(id));
  label->setGeometry(geometry);
  label->SetStaticStyle(FontFace(app.style), app.style.StaticFontWeight, app.style.StaticFontHeight,
                        ToQColor(app.style.StaticFontTextColor),
                        ToQColor(app.style.StaticFontBkColor));
  return label;
}

CTStatic* CConfigFormDlg::AddLabel(int id, const char* key, const QRect& geometry) {
  return MakeFormLabel(app_, this, id, key, geometry);
}

CTButtonPicture* CConfigFormDlg::AddTextButton(int id, const char* key, const QRect& geometry) {
  auto* button = new CTButtonPicture(this);
  button->setObjectName(ControlName(id));
  button->setGeometry(geometry);
  button->SetImage(app_.SkinFile(app_.skin.configButton));
  StyleButton(app_.style, *button, TrKey(key));
  return button;
}

void CConfigFormDlg::paintEvent(QPaintEvent* event) {
  CTDialog::paintEvent(event);
  // Without a window frame the form needs an edge to stand out from the page.
  QPainter painter(this);
  painter.setPen(ToQColor(app_.style.LineColor));
  // Shrinking by one pixel keeps the right and bottom lines inside the widget. For a 400 by 300
  // form, the edge runs from 0 to 399 and 0 to 299.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
