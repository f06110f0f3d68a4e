#include "app/application_startup.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "app/address_opener.h"
#include "app/application_dlg.h"
#include "app/instance_channel.h"
#include "app/page_factory.h"
#include "app/shell_services.h"
#include "app/shutdown_signals.h"
#include "controls/message_box.h"
#include "i18n/language.h"
#include "protocol/device_engine.h"
#include "settings/app_settings.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "translation/qt_translations.h"
#include "translation/window_translation.h"
#include "util/log.h"
#include "util/log_file.h"
#include "util/program_paths.h"
#include "util/single_instance.h"

namespace {
// The folder that holds Languages/, with a trailing '/'.
std::string LanguageDirectory() {
  std::string dir = FindProgramResource("Languages").parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}
// For benchmarks and smoke tests: APP_REPORT_SHOWN names a file that gets a
// line "shown" each time the main window comes on screen, and the first time
// what the program found: the product name as the language file gives it and
// the skin's background picture. With APP_HIDE_WHEN_SHOWN the window hides
// after the first time, as it does into the notification area.
class ShownReporter : public QObject {
 public:
  ShownReporter(CApplicationDlg& window, const CApplicationApp& app, QString file)
      : QObject(&window), window_(window), app_(app), file_(std::move(file)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      QTimer::singleShot(0, this, [this] {
        QString report = QStringLiteral("shown\n");
        if (first_) {
          const QString background = app_.SkinFile(app_.skin.mainBackground);
          report += QStringLiteral("product %1\nskin %2 %3\n")
                        .arg(Tr("DIZOdariridav"), background,
                             QImageReader(background).canRead() ? QStringLiteral("readable")
                                                                : QStringLiteral("missing"));
        }
        QFile shown(file_);
        if (shown.open(QIODevice::Append)) shown.write(report.toUtf8());
        if (first_ && qEnvironmentVariableIsSet("APP_HIDE_WHEN_SHOWN")) window_.hide();
        first_ = false;
      });
    }
    return false;
  }

 private:
  CApplicationDlg& window_;
  const CApplicationApp& app_;
  QString file_;
  bool first_ = true;
};

void ReportShown(CApplicationDlg& window, const CApplicationApp& app) {
  const QString file = qEnvironmentVariable("APP_REPORT_SHOWN");
  if (!file.isEmpty()) new ShownReporter(window, app, file);
}

// The log file in the user's state folder; without it the lines go to the
// standard error, which a desktop session may keep.
std::shared_ptr<CLogSink> OpenLogFile() {
  auto file = std::make_shared<CLogFile>(CLogFile::DefaultPath());
  if (const Status opened = file->Open(); !opened) {
    std::fprintf(stderr, "%s: %s; the log goes nowhere\n", APP_PROGRAM_NAME,
                 opened.reason().c_str());
    return nullptr;
  }
  return file;
}

// A failure of the start that leaves the program running without devices,
// in the program's words with the reason after them.
void ShowStartFailure(QWidget* window, const QString& text, const Status& failure) {
  LogWarning(failure.reason());
  ShowMessage(window,
              {MessageIcon::kExclamation, QStringLiteral(APP_PROGRAM_NAME),
               text + QStringLiteral("\n\n") + QString::fromStdString(failure.reason()), true});
}
}  // namespace

int RunApplication(int argc, char** argv) {
  // A second copy opens no window and no socket: it asks the running copy,
  // which may be hidden in the notification area, to show its window, and
  // ends. Declared first, the lock is released last, after the scratch
  // database is gone, so that a copy started meanwhile never finds it half
  // torn down.
  const CSingleInstanceLock instance;
  if (instance.state() == CSingleInstanceLock::State::kHeldElsewhere) {
    QCoreApplication second(argc, argv);
    CInstanceChannel::AskRunningCopyToShow();
    return 0;
  }
  // Every failure the program goes on after is kept, with its reason.
  const CLogSinkScope log(OpenLogFile());
  LogNote(std::string(APP_PROGRAM_NAME) + " " + APP_VERSION_TEXT + " started");
  if (!instance.IsHeld()) {
    LogWarning("the program cannot start: " + instance.Error());
    // Without its private folder the program could not keep a second copy
    // off the device ports, nor its scratch files from other users.
    QApplication application(argc, argv);
    LoadLanguage(LanguageDirectory());
    // Selectable: the folder's name is to be copied.
    ShowMessage(nullptr,
                {MessageIcon::kExclamation, QStringLiteral(APP_PROGRAM_NAME),
                 Tr("The program cannot start: %s")
                     .replace(QStringLiteral("%s"), QString::fromStdString(instance.Error())),
                 true});
    return 1;
  }

  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  // Until the store is gone, SIGTERM, SIGINT and SIGHUP close the main window
  // like its close button.
  CShutdownSignals shutdownSignals;
  LoadLanguage(LanguageDirectory());
  InstallQtTranslations(application);
  CInstanceChannel channel;
  channel.Listen();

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
  const Status started =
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
    QObject::connect(&channel, &CInstanceChannel::showRequested, &window,
                     &CApplicationDlg::ShowFromTray);
    // Web addresses and documents that cannot be opened are shown to copy.
    CAddressOpener opener(&window);
    opener.Install();
    ReportShown(window, app);
    window.show();
    if (const Status opened = store.OpenStatus(); !opened) {
      ShowStartFailure(&window, Tr("Failed to open database, unable to get data."), opened);
    }
    // Device ports held by another program are named on the Status page,
    // which offers to search again once they are free.
    if (!started && engine.PortsInUse().empty()) {
      ShowStartFailure(&window, Tr("The program cannot reach the devices."), started);
    }
    // A signal taken while the message box was open has closed the window
    // already, before the main loop could see the quit.
    if (!closed) exitCode = application.exec();
  }
  engine.Stop();
  LogNote(std::string(APP_PROGRAM_NAME) + " ended");
  return exitCode;
}
