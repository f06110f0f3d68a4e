/*
 * Builds the install-help page as a background-filled dialog holding one scrolling picture window,
 * which it loads with the skin's help image.
 */
#include "app/install_help_dlg.h"

#include "controls/scroll_bitmap_wnd.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

CInstallHelpDlg::CInstallHelpDlg(const CApplicationApp& app, QSize pageSize, QWidget* parent)
    : CTDialog(parent), picture_(new CScrollBitmapWnd(this)) {
  setObjectName(QStringLiteral("CInstallHelpDlg"));
  resize(pageSize);
  TranslateWindow(this);
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app.style.ChildBkColor));
  picture_->setObjectName(QStringLiteral("102"));
  // The picture window spans (5,5)-(1065,590), kept inside the page so that
  // its scroll bars stay visible.
  const int right = std::min(1065, pageSize.width() - 5);
  const int bottom = std::min(590, pageSize.height() - 5);
  // QRect's two-point form includes both corners, hence the minus one; on a 915×588 page the
  // picture spans (5,5) to (909,582).
  picture_->setGeometry(QRect(QPoint(5, 5), QPoint(right - 1, bottom - 1)));
  QPalette colours = picture_->palette();
  colours.setColor(QPalette::Window, ToQColor(app.style.ChildBkColor));
  picture_->setPalette(colours);
  picture_->show();
  picture_->LoadBitmap(app.SkinFile(app.skin.help));
}
