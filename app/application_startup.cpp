#include "app/application_startup.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "app/address_opener.h"
#include "app/application_app.h"
#include "app/application_dlg.h"
#include "app/instance_channel.h"
#include "app/page_factory.h"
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
// For benchmarks and smoke tests: APP_REPORT_SHOWN names a file that gets a
// line "shown" each time the main window comes on screen; with
// APP_HIDE_WHEN_SHOWN the window hides after the first time, as it does into
// the notification area.
class ShownReporter : public QObject {
 public:
  ShownReporter(CApplicationDlg& window, QString file)
      : QObject(&window), window_(window), file_(std::move(file)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      QTimer::singleShot(0, this, [this] {
        QFile shown(file_);
        if (shown.open(QIODevice::Append)) shown.write("shown\n");
        if (first_ && qEnvironmentVariableIsSet("APP_HIDE_WHEN_SHOWN")) window_.hide();
        first_ = false;
      });
    }
    return false;
  }

 private:
  CApplicationDlg& window_;
  QString file_;
  bool first_ = true;
};

void ReportShown(CApplicationDlg& window) {
  const QString file = qEnvironmentVariable("APP_REPORT_SHOWN");
  if (!file.isEmpty()) new ShownReporter(window, file);
}
}  // namespace

int RunApplication(int argc, char** argv) {
  // A second copy opens no window and no socket: it asks the running copy,
  // which may be hidden in the notification area, to show its window, and
  // ends.
  const CSingleInstanceLock instance;
  if (!instance.IsHeld()) {
    if (instance.state() == CSingleInstanceLock::State::kHeldElsewhere) {
      QCoreApplication second(argc, argv);
      CInstanceChannel::AskRunningCopyToShow();
    }
    return 0;
  }

  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  LoadLanguage(LanguageDirectory());
  CInstanceChannel channel;
  channel.Listen();

  const AppSettings settings = ReadAppSettings();
  CApplicationApp app;
  app.style = SkinStyleFromSettings(settings);
  app.programDirectory = settings.ProgramDirectory;
  app.versionText = QString::fromStdString(settings.VersionText);
  app.retransmissionMax = settings.retransmission_max;
  app.retransmissionInterval = settings.retransmission_interval;
  app.skin = BuildSkinPaths(FindProgramResource("Skin").string(), LanguageId());

  // The engine builds the store on first use, which recreates the scratch
  // database; a failed start leaves the program without devices, not closed.
  CDeviceEngine& engine = CDeviceEngine::Instance();
  engine.Start(app.retransmissionInterval, app.retransmissionMax);
  app.engine = &engine;
  app.store = &CSqlManagement::Instance();

  int exitCode = 0;
  {
    CApplicationDlg window(app, MainWindowOptions{{}, {}, DefaultPageFactory(app)});
    QObject::connect(&window, &QDialog::finished, &application,
                     [&application] { application.quit(); });
    QObject::connect(&channel, &CInstanceChannel::showRequested, &window,
                     &CApplicationDlg::ShowFromTray);
    // Web addresses and documents that cannot be opened are shown to copy.
    CAddressOpener opener(&window);
    opener.Install();
    ReportShown(window);
    window.show();
    if (!app.store->IsOpen()) {
      QMessageBox::warning(&window, QStringLiteral(APP_PROGRAM_NAME),
                           Tr("Failed to open database, unable to get data."));
    }
    exitCode = application.exec();
  }
  engine.Stop();
  return exitCode;
}
