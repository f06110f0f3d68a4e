// Writes screenshots of the main window on each page (the lists hold made-up
// devices), of the help menu, of a message box, of the wait dialog and of the
// Wireless tab for several devices into a folder, for people to look at:
//   gui_screenshots <folder>
// Run it on a real display (scripts/screenshots.sh starts one under Xvfb).
// The language follows the locale, as in the program.

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/application_app.h"
#include "app/application_dlg.h"
#include "app/menu_dlg.h"
#include "app/page_factory.h"
#include "app/page_ids.h"
#include "app/shell_services.h"
#include "controls/message_box.h"
#include "forms/wireless/wireless_set_dlg.h"
#include "i18n/language.h"
#include "i18n/window_translation.h"
#include "protocol/device_engine.h"
#include "settings/app_settings.h"
#include "store/device_text.h"
#include "store/record_text.h"
#include "store/sql_management.h"
#include "util/program_paths.h"
#include "util/wait_dialog.h"

namespace {
int g_failures = 0;

void Save(const QPixmap& picture, const QString& path) {
  if (picture.isNull() || !picture.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    ++g_failures;
  }
}

void PutText(char* area, uint8_t& length, std::string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 32);
  std::memcpy(area, text.data(), n);
  length = static_cast<uint8_t>(n);
}

// Made-up devices for the lists: the widest texts the columns must show (MAC
// texts that differ only at the end, a 20-character version, long and
// Chinese names, "Universal Repeater").
void StoreMadeUpDevices(CSqlManagement& store) {
  const struct {
    uint16_t model;
    uint8_t workMode;
    const char* ip;
    const char* name;
    const char* version;
    const char* ssid;
    uint8_t channel;
    uint8_t transparent;
    uint32_t upTime;
  } devices[] = {
      {6, 3, "192.168.100.254", "Rooftop north mast 2", "KT600-V2.4.1-240611a",
       "campus-backhaul-5g", 149, 1, 1234567},
      {1, 1, "192.168.100.2", "屋顶北侧天线", "V2.1.0", "link", 36, 0, 3600},
      {10, 2, "10.77.255.254", "Warehouse east gate", "KT1000-V3.0.12-24061", "监控回传网络", 0, 1,
       86399},
      {4, 2, "10.77.1.9", "pole-17", "V1.0.7", "ap-17", 44, 0, 59},
      {265, 5, "172.16.200.200", "Tower B / sector 3", "LM90-V5.2.0-release", "p2mp-sector-3", 157,
       1, 31536000},
  };
  for (std::size_t i = 0; i < std::size(devices); ++i) {
    const auto& made = devices[i];
    ap_info_stu device{};
    std::snprintf(device.mac, sizeof device.mac, "02:01:00:00:00:%02zx", i + 1);
    device.ap_type = made.model;
    device.work_mode = made.workMode;
    device.up_time = made.upTime;
    const IpBytes ip = ParseIpText(made.ip);
    std::memcpy(device.ip, ip.data(), ip.size());
    PutText(device.ap_name, device.ap_name_len, made.name);
    PutText(device.version, device.version_len, made.version);
    PutText(device.ssid, device.ssid_len, made.ssid);
    device.channel = made.channel;
    device.bridge_transparent = made.transparent;
    device.tdmaEn = 1;
    store.UpsertDevice(device);
  }
}

QPixmap GrabScreenArea(const QRect& area) {
  QTest::qWait(150);
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                      area.height());
}

struct WirelessShot {
  const char* name;
  uint8_t rfType;
  uint16_t apType;
  uint8_t workMode;
  uint8_t networkMode;
  uint8_t bandwidth;
  uint8_t channel;
  uint8_t secureMode;
};

ap_info_stu WirelessDevice(const WirelessShot& shot) {
  ap_info_stu device{};
  device.ap_type = shot.apType;
  device.work_mode = shot.workMode;
  device.rf_count = 1;
  device.rf_en = 1;
  device.rf_type = shot.rfType;
  device.country_code = 0;  // CN
  device.network_mode = shot.networkMode;
  device.bandwidth = shot.bandwidth;
  device.channel = shot.channel;
  device.expand_channel = 1;
  device.tx_power = 23;
  device.tx_power_min = 10;
  device.tx_power_max = 27;
  device.ssid_count = 1;
  SetAreaText(device.ssid, device.ssid_len, "north-tower");
  device.secure_mode = shot.secureMode;
  device.wpapsk_auth_type = 2;
  SetAreaText(device.wpapsk_key_value, device.wpapsk_key_value_len, "pass-phrase-1");
  device.wpapsk_key_time = 3600;
  device.wep_key_index = 1;
  SetAreaText(device.wep_key_value0, device.wep_key_value0_len, "0123456789abcdef0123456789");
  device.wep_key_type0 = 1;
  const IpBytes server = ParseIpText("192.168.10.2");
  std::copy(server.begin(), server.end(), device.wpa_radius_ip);
  device.wpa_radius_port = 1812;
  SetAreaText(device.wpa_key, device.wpa_key_len, "radius-secret");
  return device;
}

// The tab on its own, in a frame of its size, as the management dialog will
// hold it.
void SaveWirelessTab(const CApplicationApp& app, const WirelessShot& shot, const QString& folder) {
  QFrame frame;
  frame.setFrameShape(QFrame::Box);
  frame.setLineWidth(1);
  frame.setFixedSize(CWirelessSetDlg::kWidth + 2, CWirelessSetDlg::kHeight + 2);
  auto* tab = new CWirelessSetDlg(app, WirelessDevice(shot), &frame);
  tab->move(1, 1);
  frame.show();
  frame.move(40, 40);
  if (!QTest::qWaitForWindowExposed(&frame)) ++g_failures;
  Save(GrabScreenArea(frame.frameGeometry()),
       folder + QStringLiteral("/wireless_%1.png").arg(QLatin1String(shot.name)));
}
}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui_screenshots <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);

  std::string languageDir = FindProgramResource("Languages").parent_path().string() + "/";
  LoadLanguage(languageDir);
  CApplicationApp app;
  app.style = ReadAppSettings();
  app.versionText = QString::fromStdString(app.style.VersionText);
  app.skin = BuildSkinPaths(FindProgramResource("Skin").string(), LanguageId());

  // An engine that is never started: the system tool page still lists the
  // PC's adapters through it.
  QTemporaryDir scratch;
  CSqlManagement store(scratch.filePath(QStringLiteral("data.db")).toStdString());
  CDeviceEngine engine(store);
  CShellServices services(engine, store, [](const QUrl&) {});
  StoreMadeUpDevices(store);

  CApplicationDlg window(app, MainWindowOptions{false, [](const QUrl&) {},
                                                DefaultPageFactory(app, services), &services});
  window.show();
  window.move(0, 0);
  if (!QTest::qWaitForWindowExposed(&window)) ++g_failures;

  const struct {
    int page;
    const char* name;
  } pages[] = {{kStatusPage, "status"},          {kManagementPage, "management"},
               {kBridgePage, "bridge"},          {kRebootPage, "reboot"},
               {kUpgradePage, "upgrade"},        {kRestorePage, "restore"},
               {kSystemToolPage, "system_tool"}, {kInstallHelpPage, "install_help"}};
  for (const auto& page : pages) {
    window.Menu()->Select(page.page);
    Save(GrabScreenArea(window.frameGeometry()),
         folder + QStringLiteral("/main_%1.png").arg(QLatin1String(page.name)));
  }

  {
    std::unique_ptr<QMenu> root(window.BuildHelpMenu());
    QMenu* help = root->actions().front()->menu();
    help->popup(window.mapToGlobal(QPoint(971 - 6, 19 + 30)));
    if (!QTest::qWaitForWindowExposed(help)) ++g_failures;
    Save(GrabScreenArea(window.frameGeometry()), folder + QStringLiteral("/help_menu.png"));
    help->hide();
  }

  {
    // What the program says when a device's web page cannot be opened.
    const auto box =
        MakeMessageBox(&window,
                       {MessageIcon::kExclamation, QString(),
                        Tr("Could not open this address. Copy it and open it yourself:") +
                            QStringLiteral("\n\nhttp://192.168.100.254"),
                        true},
                       QMessageBox::Ok);
    box->show();
    box->move(window.geometry().center() - box->rect().center());
    if (!QTest::qWaitForWindowExposed(box.get())) ++g_failures;
    Save(GrabScreenArea(box->frameGeometry().adjusted(-20, -20, 20, 20)),
         folder + QStringLiteral("/address_message.png"));
  }

  {
    CWaitDlg wait(15, true, 3, {}, QString::fromStdString(app.skin.closeWait), &window);
    wait.show();
    wait.move(window.geometry().center() - wait.rect().center());
    if (!QTest::qWaitForWindowExposed(&wait)) ++g_failures;
    for (int tick = 0; tick < 12; ++tick) wait.Tick();
    Save(GrabScreenArea(wait.frameGeometry().adjusted(-40, -40, 40, 40)),
         folder + QStringLiteral("/wait_dialog.png"));
  }
  window.hide();

  const WirelessShot wirelessShots[] = {
      {"ap_2_4ghz", 0, 1, 0, 4, 1, 6, 3}, {"kt1000_5ghz", 1, 10, 0, 2, 3, 149, 4},
      {"station", 0, 1, 2, 4, 1, 6, 3},   {"wep", 0, 1, 0, 0, 0, 11, 1},
      {"radius", 1, 6, 0, 1, 5, 36, 5},
  };
  for (const WirelessShot& shot : wirelessShots) SaveWirelessTab(app, shot, folder);
  return g_failures == 0 ? 0 : 1;
}
