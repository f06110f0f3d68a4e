// Writes screenshots of the program's windows into a folder, for people to
// look at: the main window on each page (the lists hold made-up devices), the
// help menu, message boxes, the wait dialog, the forms and dialogs.
//   gui_screenshots <folder>
// Run it on a real display (scripts/screenshots.sh starts one under Xvfb).
// The language follows the locale, as in the program.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "app/application_dlg.h"
#include "app/page_factory.h"
#include "app/shell_services.h"
#include "i18n/language.h"
#include "protocol/device_engine.h"
#include "settings/app_settings.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "tools/screenshots/shot_support.h"
#include "translation/qt_translations.h"
#include "util/program_paths.h"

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
  InstallQtTranslations(application);
  CApplicationApp app;
  app.style = ReadAppSettings();
  // The pictures show the made-up devices, not a search that finds none.
  app.style.SearchAtStart = 0;
  app.versionText = QString::fromStdString(app.style.VersionText);
  app.skin = BuildSkinPaths(FindProgramResource("Skin").string(), LanguageId());

  // An engine that is never started, over made-up adapters: the system tool
  // page lists them, and the lists mark the devices they do not reach.
  QTemporaryDir scratch;
  CSqlManagement store(scratch.filePath(QStringLiteral("data.db")).toStdString());
  auto adapterSource = std::make_unique<CShotAdapters>(CShotAdapters::MadeUp());
  CShotAdapters& adapters = *adapterSource;
  EngineOptions options;
  options.adapters = std::move(adapterSource);
  CDeviceEngine engine(store, std::move(options));
  engine.RefreshAdapters();
  CShellServices services(engine, store, [](const QUrl&) {});
  StoreMadeUpDevices(store);

  CApplicationDlg window(app, MainWindowOptions{false, [](const QUrl&) {},
                                                DefaultPageFactory(app, services), &services});
  ShowForShot(window, QPoint(0, 0));
  const ShotContext context{folder, app, window, store, engine, services, adapters};

  using Group = void (*)(const ShotContext&);
  const Group groups[] = {
      TakeMainWindowShots, TakeWirelessShots, TakeStatusShots, TakeMaintenanceShots,
      TakeManagementShots, TakeReachShots,    TakeBridgeShots, TakeLinksShots,
  };
  for (const Group group : groups) {
    window.show();
    group(context);
  }
  return Failures() == 0 ? 0 : 1;
}
