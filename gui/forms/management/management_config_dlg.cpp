/*
 * Hosts the four management tabs as child pages in one frame. The pages are stacked at the same
 * spot, and a row of tab buttons shows one page at a time. OnSave runs each tab's save in a fixed
 * order and stops at the first failure, showing that tab. It then merges the results with the
 * target into one configuration and sends it only if something changed. It may then show a wait,
 * through a replaceable callback, before the dialog accepts.
 */
#include "forms/management/management_config_dlg.h"

#include "controls/t_button_picture.h"
#include "forms/management/time_reboot_dlg.h"
#include "forms/management/vlan_dlg.h"
#include "forms/wait_dialog.h"
#include "forms/wireless/wireless_set_dlg.h"
#include "model/device_text.h"
#include "rules/management/management_form.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"

namespace {
constexpr int kMargin = 10;
// The page area is sized to the wireless tab: 20 wider, with pages starting at 30 + 10 + 28 + 6 =
// 74.
constexpr int kWidth = CWirelessSetDlg::kWidth + 2 * kMargin;
constexpr int kTabTop = CConfigFormDlg::kTitleHeight + 10;
constexpr int kTabWidth = 100;
constexpr int kTabHeight = 28;
constexpr int kTabGap = 2;
constexpr int kPageTop = kTabTop + kTabHeight + 6;
constexpr int kButtonTop = kPageTop + CWirelessSetDlg::kHeight + 12;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kHeight = kButtonTop + kButtonHeight + 16;

struct TabSpec {
  int id;
  const char* caption;
};
// Indexed by the Tab enum, as tabs_ and tabButtons_ are.
constexpr TabSpec kTabSpecs[CManagementConfigDlg::kTabs] = {
    {1003, TextKey("WirelessSet")},
    {1004, TextKey("IPSET")},
    {1074, TextKey("VLAN")},
    {1009, TextKey("TimeReboot")},
};
}  // namespace

CManagementConfigDlg::CManagementConfigDlg(const CApplicationApp& app, const ap_info_stu& device,
                                           const DeviceTarget& target,
                                           CIPSetDlg::StoredIps storedIps, SenderStart startSender,
                                           DeviceSearchSteps engine, QWidget* parent)
    : CConfigFormDlg(app, TextKey("Device management"), 1142, QSize(kWidth, kHeight), parent),
      target_(target),
      startSender_(std::move(startSender)),
      engine_(std::move(engine)),
      wireless_(new CWirelessSetDlg(app, device, this)),
      ip_(new CIPSetDlg(app, device, std::move(storedIps), this)),
      vlan_(new CVlanDlg(app, device, this)),
      schedule_(new CTimeRebootDlg(app, RebootScheduleOf(device), this)),
      save_(AddTextButton(
          1001, TextKey("Save"),
          QRect(kWidth / 2 - kButtonWidth - 20, kButtonTop, kButtonWidth, kButtonHeight))),
      cancel_(AddTextButton(1027, TextKey("Cancel"),
                            QRect(kWidth / 2 + 20, kButtonTop, kButtonWidth, kButtonHeight))) {
  setObjectName(QStringLiteral("CManagementConfigDlg"));
  // This dialog's tab buttons take the identifiers the other forms give
  // their close button.
  CloseButton()->setObjectName(ControlName(1005));

  // Page i here is the page of Tab i, so ShowTab can walk all pages by index.
  tabs_ = {wireless_, ip_, vlan_, schedule_};
  for (int tab = 0; tab < kTabs; ++tab) {
    tabs_[tab]->move(kMargin, kPageTop);
    tabs_[tab]->hide();
    auto* button = new CTButtonPicture(this);
    button->setObjectName(ControlName(kTabSpecs[tab].id));
    // For example the VLAN button (tab 2) sits at x = 10 + 2 × 102 = 214.
    button->setGeometry(kMargin + tab * (kTabWidth + kTabGap), kTabTop, kTabWidth, kTabHeight);
    StyleButton(app.style, *button, TrKey(kTabSpecs[tab].caption));
    connect(button, &QAbstractButton::clicked, this,
            [this, tab] { ShowTab(static_cast<Tab>(tab)); });
    tabButtons_[tab] = button;
  }
  connect(save_, &QAbstractButton::clicked, this, &CManagementConfigDlg::OnSave);
  connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);

  // The default wait is a modal wait dialog using the engine's searches. exec blocks until the
  // wait ends, so OnSave accepts only afterwards; SetWaitShower replaces this.
  showWait_ = [this](const RestartWait& wait, const QString& text) {
    CWaitDlg dialog(wait.seconds, wait.searchWanted, wait.searches, engine_,
                    app_.SkinFile(app_.skin.closeWait), this);
    dialog.SetWaitText(text);
    dialog.exec();
  };

  TranslateWindow(this);
  // Every page was hidden above; this shows the first one and marks its button.
  ShowTab(kWirelessTab);
}

void CManagementConfigDlg::ShowTab(Tab tab) {
  current_ = tab;
  for (int other = 0; other < kTabs; ++other) {
    const bool shown = other == tab;
    tabs_[other]->setVisible(shown);
    // Only the shown tab's button takes the selected image; every other button gets the other
    // image.
    tabButtons_[other]->SetImage(app_.SkinFile(shown ? app_.skin.tabSelected : app_.skin.tabOther));
    tabButtons_[other]->SetSelected(shown);
  }
}

void CManagementConfigDlg::OnSave() {
  // A failing check shows its tab; the focus the check gave a field there
  // takes effect once the tab shows.
  WirelessSave wireless;
  // ShowTab returns nothing, so `return ShowTab(...)` shows the failing tab and leaves OnSave;
  // later tabs are not checked.
  if (!wireless_->Save(wireless.block, wireless.changed)) return ShowTab(kWirelessTab);
  IpTabSave ip;
  if (!ip_->Save(ip)) return ShowTab(kIpTab);
  VlanSave vlan;
  if (!vlan_->Save(vlan)) return ShowTab(kVlanTab);
  RebootScheduleSave schedule;
  if (!schedule_->Save(schedule)) return ShowTab(kScheduleTab);
  const ManagementConfiguration configuration =
      ManagementConfigurationOf(target_, wireless, ip, vlan, schedule);
  // With no changes, or no sender, nothing is sent, yet a wait may still follow.
  if (configuration.HasChanges() && startSender_) startSender_(configuration);
  if (const std::optional<RestartWait> wait = WaitAfterManagementSave(configuration)) {
    // The wait text names the new IP address from the configuration's IP block.
    const QString address = QString::fromStdString(IpText(configuration.ip->ip.data()));
    showWait_(*wait, (wait->waitFor == RestartWait::For::kRestart
                          ? Tr("Waiting for the device to restart at %s")
                          : Tr("Waiting for the device at its new address %s"))
                         .replace(QStringLiteral("%s"), address));
  }
  // Reached after the wait, if any, has ended.
  accept();
}
