/*
 * Builds the nine menu buttons from a static item table that pairs each button's object name with
 * a page identifier and a label key; selection is kept in the buttons themselves. A click or a
 * call to Select marks the matching button and emits pageSelected. Lookups by page go through the
 * table index, so buttons_ and Items() must stay in the same order.
 */
#include "app/menu_dlg.h"

#include <cmath>

#include "controls/t_button_picture.h"
#include "controls/t_static.h"
#include "pages/page_ids.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

const std::array<CMenuDlg::Item, CMenuDlg::kButtonCount>& CMenuDlg::Items() {
  // Table order is the button order from top to bottom and differs from the container's slot
  // order; the first number becomes each button's object name.
  static const std::array<Item, kButtonCount> items = {{
      {1004, kStatusPage, TextKey("Device status")},
      {1010, kLinksPage, TextKey("Device links")},
      {1007, kManagementPage, TextKey("Device management")},
      {1003, kBridgePage, TextKey("Device bridge")},
      {1009, kRebootPage, TextKey("Device reboot")},
      {1006, kUpgradePage, TextKey("Device upgrade")},
      {1005, kRestorePage, TextKey("Device restore")},
      {1001, kSystemToolPage, TextKey("System tool")},
      {1008, kInstallHelpPage, TextKey("Install Help")},
  }};
  return items;
}

CMenuDlg::CMenuDlg(const CApplicationApp& app, QWidget* parent)
    : CTDialog(parent), version_(new CTStatic(this)) {
  setObjectName(QStringLiteral("CMenuDlg"));
  setFixedSize(137, 527);
  TranslateWindow(this);
  SetBackgroundImage(app.SkinFile(app.skin.menuBackground));
  // Dialog units (0, 27·k) 90×28, at 1.5 px across and 1.625 px down.
  static constexpr int kTops[kButtonCount] = {0, 27, 53, 80, 107, 134, 161, 188, 215};
  for (int i = 0; i < kButtonCount; ++i) {
    const Item& item = Items()[i];
    auto* button = new CTButtonPicture(this);
    buttons_[i] = button;
    button->setObjectName(QString::number(item.buttonId));
    // Tops in dialog units are scaled by 1.625 and rounded, so the sixth button at 134 lands at
    // 218 px (from 217.75).
    button->setGeometry(0, static_cast<int>(std::lround(kTops[i] * 1.625)), 135, 46);
    StyleMenuButton(app.style, *button, Tr(item.label));
    // Only the first button, the status one, uses the search pictures; the rest share one pair,
    // and the down picture fills the last three image arguments.
    const bool first = i == 0;
    const QString normal =
        app.SkinFile(first ? app.skin.menuSearchNormal : app.skin.menuWirelessNormal);
    const QString down = app.SkinFile(first ? app.skin.menuSearchDown : app.skin.menuWirelessDown);
    button->SetImages(normal, down, down, down);
    button->SetPlacement(kPlaceCentre);
    connect(button, &QAbstractButton::clicked, this, [this, page = item.pageId] { Select(page); });
  }
  // Emitted inside the constructor, this pageSelected reaches no receiver connected after
  // construction, so listeners see only later selections.
  Select(kStatusPage);

  version_->setObjectName(QStringLiteral("1024"));
  version_->setGeometry(11, 497, 116, 16);
  version_->setAlignment(Qt::AlignCenter);
  version_->SetStaticStyle(FontFace(app.style), app.style.StaticFontWeight,
                           app.style.StaticFontHeight, ToQColor(app.style.StaticFontTextColor),
                           ToQColor(app.style.StaticFontBkColor));
  version_->SetTextColour(ToQColor(app.style.StaticTextNumberColor));
  version_->setText(app.versionText);
}

void CMenuDlg::Select(int pageId) {
  // A page identifier without a button deselects every button, and the signal is still emitted.
  for (int i = 0; i < kButtonCount; ++i) buttons_[i]->SetSelected(Items()[i].pageId == pageId);
  emit pageSelected(pageId);
}

int CMenuDlg::SelectedPage() const {
  for (int i = 0; i < kButtonCount; ++i) {
    if (buttons_[i]->IsSelected()) return Items()[i].pageId;
  }
  // Zero when no button is selected, which Select with an unknown identifier can cause.
  return 0;
}

void CMenuDlg::EnableMenuButtons(bool enable) {
  for (CTButtonPicture* button : buttons_) button->setEnabled(enable);
}

CTButtonPicture* CMenuDlg::Button(int pageId) const {
  for (int i = 0; i < kButtonCount; ++i) {
    if (Items()[i].pageId == pageId) return buttons_[i];
  }
  return nullptr;
}
