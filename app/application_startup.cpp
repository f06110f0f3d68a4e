#include "app/application_startup.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QTimer>

#include "app/application_app.h"
#include "app/application_dlg.h"
#include "app/page_factory.h"
#include "app/shell_services.h"
#include "app/shutdown_signals.h"
#include "i18n/language.h"
#include "i18n/window_translation.h"
#include "protocol/device_engine.h"
#include "settings/app_settings.h"
#include "store/sql_management.h"
#include "util/program_paths.h"
#include "util/single_instance.h"

namespace {
// The folder that holds Languages/, with a trailing '/'.
std::string LanguageDirectory() {
  std::string dir = FindProgramResource("Languages").parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}
// For benchmarks and smoke tests: APP_REPORT_SHOWN names a file written once
// the main window is on screen, with what the program found: the product name
// as the language file gives it and the skin's background picture. With
// APP_HIDE_WHEN_SHOWN the window then hides, as it does into the notification
// area.
void ReportShown(CApplicationDlg& window, const CApplicationApp& app) {
  const QString file = qEnvironmentVariable("APP_REPORT_SHOWN");
  if (file.isEmpty()) return;
  QTimer::singleShot(0, &window, [&window, &app, file] {
    const QString background = app.SkinFile(app.skin.mainBackground);
    const QString report = QStringLiteral("shown\nproduct %1\nskin %2 %3\n")
                               .arg(Tr("DIZOdariridav"), background,
                                    QImageReader(background).canRead() ? QStringLiteral("readable")
                                                                       : QStringLiteral("missing"));
    QFile shown(file);
    if (shown.open(QIODevice::WriteOnly)) shown.write(report.toUtf8());
    if (qEnvironmentVariableIsSet("APP_HIDE_WHEN_SHOWN")) window.hide();
  });
}
}  // namespace

int RunApplication(int argc, char** argv) {
  // A second copy ends at once and shows nothing; the first may be hidden in
  // the notification area. Declared first, the lock is released last, after
  // the scratch database is gone, so that a copy started meanwhile never
  // finds it half torn down.
  const CSingleInstanceLock instance;
  if (!instance.IsHeld()) return 0;

  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  // Until the store is gone, SIGTERM, SIGINT and SIGHUP close the main window
  // like its close button.
  CShutdownSignals shutdownSignals;
  LoadLanguage(LanguageDirectory());

  CApplicationApp app;
  app.style = ReadAppSettings();
  app.versionText = QString::fromStdString(app.style.VersionText);
  app.skin = BuildSkinPaths(FindProgramResource("Skin").string(), LanguageId());

  // The store recreates the scratch database. The engine is destroyed before
  // it, so the engine's stop (release to every online device) runs while the
  // store is open; then the store closes and deletes its file. A failed start
  // leaves the program without devices, not closed.
  CSqlManagement store(CSqlManagement::DefaultDatabasePath());
  CDeviceEngine engine(store);
  engine.Start(app.style.retransmission_interval, app.style.retransmission_max);
  CShellServices services(engine, store);

  int exitCode = 0;
  {
    CApplicationDlg window(app,
                           MainWindowOptions{{}, {}, DefaultPageFactory(app, services), &services});
    bool closed = false;
    QObject::connect(&window, &QDialog::finished, &application, [&application, &closed] {
      closed = true;
      application.quit();
    });
    QObject::connect(&shutdownSignals, &CShutdownSignals::Received, &window, &QDialog::accept);
    window.show();
    ReportShown(window, app);
    if (!store.IsOpen()) {
      QMessageBox::warning(&window, QStringLiteral(APP_PROGRAM_NAME),
                           Tr("Failed to open database, unable to get data."));
    }
    // A signal taken while the message box was open has closed the window
    // already, before the main loop could see the quit.
    if (!closed) exitCode = application.exec();
  }
  engine.Stop();
  return exitCode;
}
