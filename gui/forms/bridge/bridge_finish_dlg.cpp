/*
 * Builds the bridge wizard's closing step: a skin picture centred across the top and, below it, a
 * centred, wrapped label saying the device is being set to station mode. All the step's texts then
 * go through the window translation.
 */
#include "forms/bridge/bridge_finish_dlg.h"

#include "controls/t_button_picture.h"
#include "controls/t_static.h"
#include "forms/config_form_dlg.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

namespace {
constexpr int kPictureWidth = 520;
constexpr int kPictureHeight = 220;
}  // namespace

// The label's top is kPictureHeight + 30 = 250, which clears the picture spanning y 12 to 232.
CBridgeFinishDlg::CBridgeFinishDlg(const CApplicationApp& app, QSize size, QWidget* parent)
    : CChildFormDlg(app, size, parent),
      picture_(new CTButtonPicture(this)),
      text_(MakeFormLabel(app, this, 1117,
                          TextKey("You are configuring the device to work as Station mode."),
                          QRect(10, kPictureHeight + 30, size.width() - 20, 48))) {
  setObjectName(QStringLiteral("CBridgeFinishDlg"));
  picture_->setObjectName(ControlName(1003));
  // The picture is centred horizontally. For a step 600 wide, (600 - 520) / 2 = 40, so it spans x
  // 40 to 560.
  picture_->setGeometry((size.width() - kPictureWidth) / 2, 12, kPictureWidth, kPictureHeight);
  picture_->SetImage(app.SkinFile(app.skin.bridgeFinish));
  // A picture, not a command.
  picture_->setFocusPolicy(Qt::NoFocus);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  TranslateWindow(this);
}
