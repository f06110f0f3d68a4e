// The Bridge page with bridged and refused devices, the mode switch message,
// and each step of the bridge wizard over a survey played without a network:
// scanning, the access points found, security, IP settings, finish, and an
// access point the wizard cannot join.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "app/application_dlg.h"
#include "app/menu_dlg.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/message_box.h"
#include "controls/t_button_picture.h"
#include "forms/bridge/bridge_config_dlg.h"
#include "forms/bridge/bridge_searcg_ap_dlg.h"
#include "forms/bridge/bridge_secure_dlg.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "pages/page_ids.h"
#include "rules/bridge/bridge_settings.h"
#include "rules/bridge/survey_list.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "tools/screenshots/shot_support.h"
#include "translation/window_translation.h"

namespace {

// One made-up access point of the survey page: its SSID, its channel, the value put in the entry's
// secure_mode, and its signal.
struct MadeUpAccessPoint {
  const char* ssid;
  uint8_t channel;
  uint8_t code;
  int8_t signal;
};
constexpr MadeUpAccessPoint kAccessPoints[] = {
    {"campus-backhaul-5g", 149, 6, -48},
    {"监控回传网络", 36, 9, -63},
    {"warehouse-link", 52, 2, -70},
    {"old-camera-ap", 44, 1, -81},
    {"guest", 157, 0, -77},
    {"tower-b-sector-3", 161, 4, -58},
    {"enterprise-ap", 40, 11, -66},
};
// Seven access points fill grid rows 1 to 7, so this is the last row; with the strongest signal
// listed first, it is old-camera-ap at -81.
constexpr int kWepRowBySignal = 7;  // the weakest

// What a device's survey answers: one page of made-up access points.
std::vector<uint8_t> SurveyPage() {
  // A header followed by one fixed-size entry per access point, seven in all.
  std::vector<uint8_t> page(kScanPageHeaderSize + std::size(kAccessPoints) * kScanEntrySize);
  page[0] = 1;
  page[1] = 0;
  // The third header byte carries the entry count, here 7.
  page[2] = static_cast<uint8_t>(std::size(kAccessPoints));
  for (std::size_t i = 0; i < std::size(kAccessPoints); ++i) {
    ScanEntry entry{};
    // Only the last byte differs, 0x10 plus the index, so each of the seven entries has its own
    // MAC.
    const uint8_t mac[6] = {0x00, 0x1b, 0x21, 0x5c, 0x40, static_cast<uint8_t>(0x10 + i)};
    std::memcpy(entry.mac, mac, 6);
    entry.signal = kAccessPoints[i].signal;
    entry.channel = kAccessPoints[i].channel;
    entry.secure_mode = kAccessPoints[i].code;
    SetAreaText(entry.ssid, entry.ssid_len, kAccessPoints[i].ssid);
    // Entry i lands at kScanPageHeaderSize + i * kScanEntrySize, right after the header and the
    // entries before it.
    std::memcpy(page.data() + kScanPageHeaderSize + i * kScanEntrySize, &entry, kScanEntrySize);
  }
  return page;
}

// A survey that stores the made-up page, once `release` is set (or at once).
SurveyRunner PlayedSurvey(CSqlManagement& store, std::atomic<bool>& release) {
  // Store and release are held by reference, so both must outlive every run of the survey; in
  // TakeWizardShots, release is declared before the wizard.
  return [&store, &release](const DeviceTarget&, const SiteSurveyOptions& options,
                            std::stop_token stop) {
    // Polls every 10 ms, so the wizard stays on its scanning state until release is set or the
    // survey is asked to stop.
    while (!release && !stop.stop_requested())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Expect(store.ClearScanResults(), "clearing the survey");
    const std::vector<uint8_t> page = SurveyPage();
    Expect(store.StoreScanResults(page.data(), page.size()), "storing the survey");
    SiteSurveyResult result;
    result.sent = result.complete = true;
    // Reads the page back in the order the survey options ask for, so the entries match the grid's
    // sort.
    result.stored =
        store.GetScanResults(options.sortKey, options.ascending ? 1 : 0, result.entries);
    return result;
  };
}

// A survey in which the device finds nothing.
SiteSurveyResult EmptySurvey(CSqlManagement& store, const SiteSurveyOptions&) {
  // Clears earlier results so no access point from another survey shows; the entries stay empty.
  store.ClearScanResults();
  SiteSurveyResult result;
  result.sent = result.complete = true;
  return result;
}

void SaveWizard(const ShotContext& context, CBridgeConfigDlg& wizard, const char* name) {
  Save(context, GrabScreenArea(wizard.frameGeometry()), QLatin1String(name));
}

void WaitForSurvey(CBridgeConfigDlg& wizard) {
  // Waits at most 200 times 10 ms, about two seconds; a survey still running then is counted as a
  // failure, and the shots go on.
  for (int i = 0; i < 200 && wizard.SurveyStep()->IsScanning(); ++i) QTest::qWait(10);
  if (wizard.SurveyStep()->IsScanning()) CountFailure();
}

void TakeWizardShots(const ShotContext& context, const ap_info_stu& device) {
  // Starts false so the first picture catches the wizard while it scans.
  std::atomic<bool> release = false;
  CBridgeConfigDlg wizard(context.app,
                          {context.engine, context.store, PlayedSurvey(context.store, release)},
                          device, &context.window);
  // Centres the wizard on the window: with the window's centre at (600,400) and a 400x300 wizard,
  // whose rect centre is (200,150), it shows at (400,250).
  ShowForShot(wizard, context.window.geometry().center() - wizard.rect().center());
  SaveWizard(context, wizard, "bridge_wizard_scanning");
  release = true;
  WaitForSurvey(wizard);
  CGridCtrl& grid = *wizard.SurveyStep()->Grid();
  // Rows start at 1, so this picks the first access point before the survey shot.
  grid.ClickCell(1, kSurveySsid);
  SaveWizard(context, wizard, "bridge_wizard_survey");

  wizard.OnNext();
  CBridgeSecureDlg& security = *wizard.SecurityStep();
  security.Key()->setText(QStringLiteral("backhaul-2024"));
  SaveWizard(context, wizard, "bridge_wizard_security");
  wizard.OnNext();
  SaveWizard(context, wizard, "bridge_wizard_ip");
  wizard.OnNext();
  SaveWizard(context, wizard, "bridge_wizard_finish");

  // Back to the survey for an access point that uses WEP.
  for (int step = 0; step < 3; ++step) wizard.OnBack();
  grid.ClickCell(kWepRowBySignal, kSurveySsid);
  wizard.OnNext();
  SaveWizard(context, wizard, "bridge_wizard_wep");
  wizard.reject();

  // Its survey returns at once, so no release is needed.
  CBridgeConfigDlg empty(
      context.app,
      {context.engine, context.store,
       [&store = context.store](const DeviceTarget&, const SiteSurveyOptions& options,
                                std::stop_token) { return EmptySurvey(store, options); }},
      device, &context.window);
  ShowForShot(empty, context.window.geometry().center() - empty.rect().center());
  WaitForSurvey(empty);
  ShowTipForShot(*empty.NextButton());
  SaveWizard(context, empty, "bridge_wizard_survey_empty");
  empty.reject();
}

}  // namespace

void TakeBridgeShots(const ShotContext& context) {
  CApplicationDlg& window = context.window;
  CSqlManagement& store = context.store;
  std::vector<std::string> macs;
  Expect(store.GetAllMacs(macs), "reading the devices");
  // Statuses the bridge answers leave, for the list.
  if (macs.size() >= 2) {
    Expect(store.SetDeviceStatus(macs[0], kStatusBridgeSuccess), "setting a status");
    Expect(store.SetDeviceStatus(macs[1], kStatusBridgeFail), "setting a status");
  }
  window.Menu()->Select(kBridgePage);
  QTest::qWait(300);
  Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("bridge_page"));
  // Puts every device back online so later groups see the list as it was.
  for (const std::string& mac : macs) {
    Expect(store.SetDeviceStatus(mac, kStatusOnline), "setting a status");
  }

  {
    // Scoped so the box goes away before the wizard is shown.
    const auto box = MakeMessageBox(
        &window,
        {MessageIcon::kExclamation, QStringLiteral(APP_PROGRAM_NAME), Tr(kModeSwitchMessage)},
        QMessageBox::Ok);
    ShowForShot(*box, window.geometry().center() - box->rect().center());
    // Adds 20 px on each side: a 300x150 frame is taken as 340x190.
    Save(context, GrabScreenArea(box->frameGeometry().adjusted(-20, -20, 20, 20)),
         QStringLiteral("bridge_mode_switch"));
  }

  // A 5 GHz device in China at 20 MHz: the DFS channels are left out.
  ap_info_stu device{};
  // With fewer than two devices the zeroed record is used; the fields below override whatever was
  // read.
  if (macs.size() >= 2) Expect(store.GetDevice(macs[1], device), "reading a device");
  device.rf_type = 1;
  device.country_code = 0;
  device.bandwidth = 0;
  SetIpText(device.ip_mask, "255.255.255.0");
  SetIpText(device.ip_gateway, "192.168.100.1");
  SetIpText(device.ip_dns1, "192.168.100.1");
  // A failed check would show a modal box and hold the shots up.
  SetMessageRecorder([](const ShownMessage& message) {
    std::fprintf(stderr, "unexpected message: %s\n", qPrintable(message.text));
    CountFailure();
  });
  TakeWizardShots(context, device);
  // Passes an empty recorder once the wizard shots are done.
  SetMessageRecorder({});
}
