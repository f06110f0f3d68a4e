/*
 * Runs a firmware upgrade of the devices chosen on the Upgrade page from a small form: the user
 * picks one model among the selected devices and a .bin file, then confirms. The run happens on
 * worker_ against a file server made by makeServer_. Its reports are posted back to the dialog's
 * thread, where ShowProgress updates the status text, the progress bar and, through statusShown_,
 * the page's Status cells. When more devices of the chosen model are selected than
 * kMaxUpgradeDevices, the run goes in waves planned by PlanDeviceWaves and ends with one summary.
 * Once closing_ is set, the show methods return early.
 */
#include "pages/maintenance/upgrade_config_dlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <algorithm>

#include "controls/message_box.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_static.h"
#include "i18n/fill_numbers.h"
#include "i18n/language.h"
#include "i18n/text_key.h"
#include "model/device_text.h"
#include "operations/command_summary.h"
#include "operations/process_file_server.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

namespace {
// Form layout in pixels: a 470 by 200 form with labels at x 24, fields at x 134 and 206 wide,
// buttons at x 354 and 92 wide. The status line and progress bar span kWidth - 2 * kLabelLeft,
// which is 422.
constexpr int kWidth = 470;
constexpr int kHeight = 200;
constexpr int kLabelLeft = 24;
constexpr int kFieldLeft = 134;
constexpr int kFieldWidth = 206;
constexpr int kButtonLeft = 354;
constexpr int kButtonWidth = 92;

// Hands the run's reports, made on the worker, to the dialog's thread. A
// report still queued when the dialog goes is dropped with it.
class CReportPoster final : public CUpgradeObserver {
 public:
  // The poster lives on the worker's stack only while RunUpgrade runs. Each posted lambda
  // therefore copies the callback it needs rather than referring to the poster.
  CReportPoster(QObject* dialog, std::function<void(bool, const std::string&)> serverChecked,
                std::function<void(const UpgradeProgress&)> progress)
      : dialog_(dialog), serverChecked_(std::move(serverChecked)), progress_(std::move(progress)) {}

  void OnServerChecked(bool running, const std::string& reason) override {
    QMetaObject::invokeMethod(
        dialog_, [show = serverChecked_, running, reason] { show(running, reason); },
        Qt::QueuedConnection);
  }
  void OnProgress(const UpgradeProgress& progress) override {
    QMetaObject::invokeMethod(
        dialog_, [show = progress_, progress] { show(progress); }, Qt::QueuedConnection);
  }

 private:
  QObject* dialog_;
  std::function<void(bool, const std::string&)> serverChecked_;
  std::function<void(const UpgradeProgress&)> progress_;
};

// The same for a run in waves; the end of the whole run comes last.
class CWaveReportPoster final : public CWaveUpgradeObserver {
 public:
  // Posted lambdas call the dialog's show methods directly, and each of those methods checks
  // closing_.
  explicit CWaveReportPoster(CUpgradeConfigDlg* dialog) : dialog_(dialog) {}

  void OnWaveStart(std::size_t wave, std::size_t waves,
                   const std::vector<DeviceTarget>& /*devices*/) override {
    QMetaObject::invokeMethod(
        dialog_, [dialog = dialog_, wave, waves] { dialog->ShowWave(wave, waves); },
        Qt::QueuedConnection);
  }
  void OnServerChecked(bool running, const std::string& reason) override {
    // Told once: every wave starts the server anew.
    if (running || serverReported_) return;
    // The flag lives on the single poster made for the whole run, so it covers every wave. A
    // running server is never reported.
    serverReported_ = true;
    QMetaObject::invokeMethod(
        dialog_, [dialog = dialog_, reason] { dialog->ShowServerFailure(reason); },
        Qt::QueuedConnection);
  }
  void OnProgress(const UpgradeProgress& progress) override {
    QMetaObject::invokeMethod(
        dialog_, [dialog = dialog_, progress] { dialog->ShowProgress(progress); },
        Qt::QueuedConnection);
  }
  // Called on the worker with RunWaveUpgrade's result, after every wave has posted its reports.
  void Ended(const WaveUpgradeReport& report) {
    QMetaObject::invokeMethod(
        dialog_, [dialog = dialog_, report] { dialog->ShowWavesEnded(report); },
        Qt::QueuedConnection);
  }

 private:
  CUpgradeConfigDlg* dialog_;
  bool serverReported_ = false;
};

// A cancelled dialog returns an empty path, which OnScan ignores.
QString DefaultChooser(QWidget* parent) {
  return QFileDialog::getOpenFileName(
      parent, Tr("ChooseFile"), QString(),
      Tr("Files (*.bin)") + QStringLiteral(";;") + Tr("All files (*.*)"));
}

std::unique_ptr<CFileServer> DefaultServer() {
  return std::make_unique<CProcessFileServer>(CProcessFileServer::OfProgram());
}

// The check is case-sensitive on exactly ".bin" or ".BIN", so "fw.Bin" is refused.
bool IsBinFile(const QString& path) {
  return path.endsWith(QLatin1String(".bin")) || path.endsWith(QLatin1String(".BIN"));
}
}  // namespace

CUpgradeConfigDlg::CUpgradeConfigDlg(const CApplicationApp& app, CDeviceEngine& engine,
                                     CSqlManagement& store, std::vector<DeviceTarget> selected,
                                     StatusShown statusShown, QWidget* parent)
    : CConfigFormDlg(app, TextKey("Device upgrade"), 1020, QSize(kWidth, kHeight), parent),
      engine_(engine),
      store_(store),
      selected_(std::move(selected)),
      statusShown_(std::move(statusShown)),
      chooseFile_(DefaultChooser),
      makeServer_(DefaultServer),
      type_(new QComboBox(this)),
      path_(new CTEdit(this)),
      scan_(AddTextButton(1008, TextKey("Scan"), QRect(kButtonLeft, 90, kButtonWidth, 28))),
      upgrade_(AddTextButton(1009, TextKey("Upgrade"), QRect(kButtonLeft, 136, kButtonWidth, 28))),
      status_(AddLabel(1010, "", QRect(kLabelLeft, 132, kWidth - 2 * kLabelLeft, 24))),
      progress_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("CUpgradeConfigDlg"));
  AddLabel(1004, TextKey("Type"), QRect(kLabelLeft, 48, kFieldLeft - kLabelLeft, 26));
  AddLabel(1006, TextKey("ChooseFile"), QRect(kLabelLeft, 92, kFieldLeft - kLabelLeft, 26));

  type_->setObjectName(ControlName(1005));
  type_->setGeometry(kFieldLeft, 48, kFieldWidth, 26);
  // The Type list holds each distinct model of the selected devices once, in the order first met.
  // Each item's data is the model number that OnUpgrade reads back.
  for (const DeviceTarget& device : selected_) {
    if (type_->findData(device.model) < 0) {
      type_->addItem(QString::fromStdString(ModelText(device.model)), device.model);
    }
  }
  type_->setCurrentIndex(0);

  path_->setObjectName(ControlName(1007));
  path_->setGeometry(kFieldLeft, 92, kFieldWidth, 26);
  path_->setReadOnly(true);
  // Not in the tab chain: focus passed on from the hidden Upgrade button
  // would select the whole path.
  path_->setFocusPolicy(Qt::ClickFocus);

  progress_->setObjectName(ControlName(1136));
  progress_->setGeometry(kLabelLeft, 160, kWidth - 2 * kLabelLeft, 16);
  progress_->setTextVisible(false);
  // The status line and progress bar stay hidden until a run; ShowRunning swaps them with the
  // Upgrade button.
  status_->hide();
  progress_->hide();

  connect(scan_, &QAbstractButton::clicked, this, &CUpgradeConfigDlg::OnScan);
  connect(upgrade_, &QAbstractButton::clicked, this, &CUpgradeConfigDlg::OnUpgrade);
  // Translated last, once every control exists.
  TranslateWindow(this);
}

CUpgradeConfigDlg::~CUpgradeConfigDlg() {
  // closing_ is set first, so any report that still reaches the dialog is ignored by the show
  // methods.
  closing_ = true;
  worker_.Stop();
}

QString CUpgradeConfigDlg::FirmwarePath() const { return path_->text(); }

void CUpgradeConfigDlg::OnScan() {
  const QString chosen = chooseFile_(this);
  // A cancelled choice leaves the previous path and tip as they were.
  if (chosen.isEmpty()) return;
  path_->setText(chosen);
  // The edit shows the end of a long path; the tip shows all of it.
  path_->setToolTip(chosen);
}

void CUpgradeConfigDlg::Warn(const QString& text) {
  ShowMessage(this, {MessageIcon::kExclamation, QString(), text});
}

void CUpgradeConfigDlg::OnUpgrade() {
  // A second click while a run is going does nothing; the button is also hidden then.
  if (running_) return;
  const QString path = FirmwarePath();
  if (path.isEmpty()) {
    Warn(Tr("Please select the upgrade file!"));
    return;
  }
  if (!IsBinFile(path)) {
    Warn(Tr("Upgrade file is not .bin file!"));
    return;
  }
  // A file that cannot be read is reported when it is set apart for the server.
  if (const QFileInfo file(path); file.isFile() && file.size() == 0) {
    Warn(Tr("The upgrade file is empty!"));
    return;
  }
  if (!AskQuestion(this, QString(), Tr("Are you sure you want to upgrade?"))) return;

  UpgradeRequest request;
  request.devices = selected_;
  // The model is the current Type item's data, which is set in the constructor.
  request.model = static_cast<uint16_t>(type_->currentData().toUInt());
  request.firmware = path.toStdString();
  request.port = kTftpPort;
  // Each run gets a new server; assigning it frees any earlier one.
  server_ = makeServer_();
  phase_ = UpgradePhase::kTransfer;
  // waves_ of 0 marks a single run for PhaseText and ShowProgress; StartWaves sets the real count.
  waves_ = 0;
  wave_ = 0;
  ShowRunning(true);
  status_->setText(Tr("Upgrade file transfer progress"));
  progress_->setValue(0);
  // Only devices of the chosen model are counted against kMaxUpgradeDevices.
  if (std::count_if(selected_.begin(), selected_.end(), [&](const DeviceTarget& device) {
        return device.model == request.model;
      }) > static_cast<std::ptrdiff_t>(kMaxUpgradeDevices)) {
    StartWaves(request);
    return;
  }
  // The worker holds a raw pointer to the server. server_ is therefore freed only after the worker
  // is joined or stopped, as in OnRunEnded, ShowWavesEnded and done.
  worker_.Start([this, request, &engine = engine_, &store = store_,
                 server = server_.get()](std::stop_token stop) {
    // A server check goes through OnServerChecked, so a running server shows nothing.
    CReportPoster poster(
        this, [this](bool running, const std::string& reason) { OnServerChecked(running, reason); },
        [this](const UpgradeProgress& progress) { ShowProgress(progress); });
    RunUpgrade(engine, store, *server, request, poster, stop);
  });
}

void CUpgradeConfigDlg::StartWaves(const UpgradeRequest& each) {
  // The wave devices are those of the chosen model, kept in selection order.
  std::vector<DeviceTarget> devices;
  for (const DeviceTarget& device : selected_) {
    if (device.model == each.model) devices.push_back(device);
  }
  // Every known device, for the access points the stations hang on; without
  // them the waves keep the grid's order.
  std::vector<ap_info_stu> known;
  if (!store_.QueryDeviceList(0, 1, "", known)) known.clear();
  WaveUpgradeRequest request;
  request.waves = PlanDeviceWaves(devices, known);
  request.each = each;
  // waves_ is set before ShowWave, so with three waves the first text reads "Wave 1 of 3:"
  // followed by the transfer text.
  waves_ = request.waves.size();
  ShowWave(0, waves_);
  worker_.Start([this, request, &engine = engine_, &store = store_,
                 server = server_.get()](std::stop_token stop) {
    CWaveReportPoster poster(this);
    poster.Ended(RunWaveUpgrade(engine, store, *server, request, poster, stop));
  });
}

QString CUpgradeConfigDlg::PhaseText(UpgradePhase phase) const {
  // Any phase other than kUpgrading, including kEnded, gets the transfer text.
  QString text = phase == UpgradePhase::kUpgrading ? Tr("Firmware upgrading progress")
                                                   : Tr("Upgrade file transfer progress");
  if (waves_ == 0) return text;
  // wave_ counts from 0, so it is shown plus one.
  const std::string wave =
      FillNumbers(TranslateText(TextKey("Wave %d of %d:")),
                  {static_cast<long long>(wave_ + 1), static_cast<long long>(waves_)});
  return QString::fromStdString(wave) + QLatin1Char(' ') + text;
}

void CUpgradeConfigDlg::ShowWave(std::size_t wave, std::size_t waves) {
  if (closing_) return;
  wave_ = wave;
  waves_ = waves;
  phase_ = UpgradePhase::kTransfer;
  status_->setText(PhaseText(phase_));
  progress_->setValue(0);
}

void CUpgradeConfigDlg::ShowWavesEnded(const WaveUpgradeReport& report) {
  if (closing_) return;
  // The worker is joined before the server it points to is freed.
  worker_.Wait();
  server_.reset();
  phase_ = UpgradePhase::kEnded;
  ShowRunning(false);
  // A refusal shows only its warning and leaves the form open; any other end shows the summary and
  // closes the form.
  if (WarnRefusal(report.refused, report.error)) return;
  ShowMessage(this, {report.AllUpgraded() ? MessageIcon::kNone : MessageIcon::kExclamation,
                     QString(), QString::fromStdString(WaveUpgradeSummaryText(report)), true});
  accept();
}

void CUpgradeConfigDlg::ShowRunning(bool running) {
  // running_ also guards OnUpgrade against a second start.
  running_ = running;
  scan_->setEnabled(!running);
  type_->setEnabled(!running);
  upgrade_->setVisible(!running);
  status_->setVisible(running);
  progress_->setVisible(running);
}

void CUpgradeConfigDlg::OnServerChecked(bool running, const std::string& reason) {
  if (!running) ShowServerFailure(reason);
}

void CUpgradeConfigDlg::ShowServerFailure(const std::string& reason) {
  if (closing_) return;
  QString text = Tr("The upgrade file server did not start: the devices cannot fetch the file!");
  // The server's own words, as it gave them.
  if (!reason.empty()) text += QStringLiteral("\n") + QString::fromStdString(reason);
  Warn(text);
}

void CUpgradeConfigDlg::ShowProgress(const UpgradeProgress& progress) {
  if (closing_) return;
  for (const UpgradeDeviceState& device : progress.devices) {
    // Status cells are updated for every report, including a wave's end; devices that were not
    // commanded are skipped.
    if (device.commanded) statusShown_(device.device.mac, device.status);
  }
  // A wave's end is not the run's: that comes with ShowWavesEnded.
  if (progress.phase == UpgradePhase::kEnded && waves_ > 0) return;
  phase_ = progress.phase;
  if (progress.phase == UpgradePhase::kEnded) {
    OnRunEnded(progress);
    return;
  }
  // A report puts the running controls back if they are hidden.
  if (!running_) ShowRunning(true);
  status_->setText(PhaseText(progress.phase));
  // The report gives both range and position. A range of 0 turns the Qt progress bar into a busy
  // indicator.
  progress_->setRange(0, progress.range);
  progress_->setValue(progress.position);
}

void CUpgradeConfigDlg::OnRunEnded(const UpgradeProgress& progress) {
  worker_.Wait();
  server_.reset();
  // Only a finished run fills the bar before the controls are hidden.
  if (progress.end == UpgradeEnd::kFinished) progress_->setValue(progress_->maximum());
  ShowRunning(false);
  // Finished and all-failed runs summarize and close the form. Refusals warn and keep the form
  // open for another try. No devices, stopped and running do nothing.
  switch (progress.end) {
    case UpgradeEnd::kFinished:
    case UpgradeEnd::kAllFailed: {
      const bool allUpgraded = std::all_of(
          progress.devices.begin(), progress.devices.end(),
          [](const UpgradeDeviceState& state) { return !state.commanded || state.succeeded; });
      ShowMessage(this, {allUpgraded ? MessageIcon::kNone : MessageIcon::kExclamation, QString(),
                         QString::fromStdString(UpgradeSummaryText(progress)), true});
      accept();
      break;
    }
    case UpgradeEnd::kNotStaged:
    case UpgradeEnd::kUnreachable:
    case UpgradeEnd::kBadFileName:
    case UpgradeEnd::kEmptyFile:
      WarnRefusal(progress.end, progress.error);
      break;
    case UpgradeEnd::kNoDevices:
    case UpgradeEnd::kStopped:
    case UpgradeEnd::kRunning:
      break;
  }
}

// Returns true when the end was a refusal and its warning was shown; ShowWavesEnded uses this to
// skip the summary.
bool CUpgradeConfigDlg::WarnRefusal(UpgradeEnd end, const std::string& error) {
  switch (end) {
    case UpgradeEnd::kNotStaged:
      // The server's error text replaces "%s"; an empty error leaves the sentence ending at the
      // colon.
      Warn(Tr("The upgrade file cannot be prepared for the devices: %s")
               .replace(QStringLiteral("%s"), QString::fromStdString(error)));
      return true;
    case UpgradeEnd::kUnreachable:
      Warn(Tr("The devices are not in a network of this computer!"));
      return true;
    case UpgradeEnd::kBadFileName:
      Warn(Tr("The upgrade file name is too long!"));
      return true;
    case UpgradeEnd::kEmptyFile:
      Warn(Tr("The upgrade file is empty!"));
      return true;
    case UpgradeEnd::kRunning:
    case UpgradeEnd::kFinished:
    case UpgradeEnd::kAllFailed:
    case UpgradeEnd::kStopped:
    case UpgradeEnd::kNoDevices:
      break;
  }
  return false;
}

// Every close, whether accept or reject, passes here. The worker is stopped before server_ is
// freed because it uses the server through a raw pointer.
void CUpgradeConfigDlg::done(int result) {
  // The run ends with the dialog: its server ended, its folder removed.
  closing_ = true;
  worker_.Stop();
  server_.reset();
  running_ = false;
  CConfigFormDlg::done(result);
}
