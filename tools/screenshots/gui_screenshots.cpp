// Writes screenshots of the main window on each page, of the help menu, of
// the wait dialog and of the Wireless tab for several devices into a folder,
// for people to look at:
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

#include "app/application_app.h"
#include "app/application_dlg.h"
#include "app/menu_dlg.h"
#include "app/page_factory.h"
#include "app/page_ids.h"
#include "app/shell_services.h"
#include "forms/wireless/wireless_set_dlg.h"
#include "i18n/language.h"
#include "protocol/device_engine.h"
#include "settings/app_settings.h"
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
