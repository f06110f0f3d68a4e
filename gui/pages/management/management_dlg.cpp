/*
 * Builds the Management page: a device grid whose Operate column opens a device's settings, with
 * Back up and Restore buttons for configuration files. Back up writes one file per ticked device
 * from its stored record into a chosen folder and lists the devices it could not write. Restore
 * reads one file and picks the target device (the ticked one, or the one the file names). It plans
 * the restore against the stored record and the addresses in use and shows the plan. On acceptance
 * it sends the plan on sender_, waits for every message to be acknowledged, then runs any restart
 * wait. The choosers, the plan dialog and the wait runner are replaceable members, and both
 * buttons share the folder last used this session.
 */
#include "pages/management/management_dlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>

#include "controls/message_box.h"
#include "controls/t_button_picture.h"
#include "forms/management/restore_plan_dlg.h"
#include "forms/wait_dialog.h"
#include "i18n/fill_numbers.h"
#include "i18n/text_key.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/backup_file.h"
#include "operations/configuration_restore.h"
#include "operations/device_search.h"
#include "operations/management_save.h"
#include "pages/management/device_configuration.h"
#include "pages/page_ids.h"
#include "pages/page_services.h"
#include "protocol/datagram.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "translation/window_translation.h"
#include "util/log.h"

namespace {
// The widths fit the grid with room for its vertical scroll bar, so the
// Operate column, which opens a device's settings, is always in view. The
// boxes choose the devices Back up and Restore take.
constexpr ListColumn kManagementColumns[] = {
    {PageColumn::kCheckBox, "", 30, kUnsortable},
    {PageColumn::kSerial, TextKey("Serial"), 42, kUnsortable},
    {PageColumn::kName, TextKey("Location"), 94, 2},
    {PageColumn::kType, TextKey("Type"), 56, 3},
    {PageColumn::kIp, TextKey("IP"), 108, 1},
    {PageColumn::kMac, TextKey("MAC"), 120, 0},
    {PageColumn::kWorkMode, TextKey("OperationMode"), 82, 4},
    {PageColumn::kSsid, TextKey("SSID"), 96, 5},
    {PageColumn::kChannel, TextKey("Channel"), 58, 6},
    {PageColumn::kSecureMode, TextKey("SecureMode"), 70, 7},
    {PageColumn::kPower, TextKey("Power"), 52, 8},
    {PageColumn::kOperate, TextKey("Operate"), 66, kUnsortable},
};

// Where configuration files were last written or read this session; the
// documents folder at first.
QString& BackupFolder() {
  // Set once, on the first call, and kept for the session; it falls back to the home folder when
  // the documents location is empty or does not exist.
  static QString folder = [] {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
  }();
  return folder;
}

// Returns an empty text on cancel or when nothing was selected; callers take empty as "no folder
// chosen".
QString ChooseBackupFolder(QWidget* parent) {
  QFileDialog dialog(parent, Tr("Choose the folder for the configuration files"), BackupFolder());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::LookIn, Tr("Look in:"));
  dialog.setLabelText(QFileDialog::FileName, Tr("Folder:"));
  dialog.setLabelText(QFileDialog::Accept, Tr("Choose"));
  dialog.setLabelText(QFileDialog::Reject, Tr("Cancel"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

// Only an existing file can be accepted; the filter starts on .json, and "All files" lets other
// names through.
QString ChooseBackupFile(QWidget* parent) {
  QFileDialog dialog(
      parent, Tr("Choose the configuration file to restore"), BackupFolder(),
      Tr("Configuration files (*.json)") + QStringLiteral(";;") + Tr("All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::LookIn, Tr("Look in:"));
  dialog.setLabelText(QFileDialog::FileName, Tr("File name:"));
  dialog.setLabelText(QFileDialog::FileType, Tr("Files of type:"));
  dialog.setLabelText(QFileDialog::Accept, Tr("Open"));
  dialog.setLabelText(QFileDialog::Reject, Tr("Cancel"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

// The format with its first "%s" replaced by `value`.
QString Filled(QString format, const QString& value) {
  // Only the first "%s" is replaced, so a second call fills the next one. For example,
  // Filled(Filled("model %s, device %s", "A"), "B") gives "model A, device B". A format without
  // "%s" comes back unchanged.
  const qsizetype at = format.indexOf(QStringLiteral("%s"));
  return at < 0 ? format : format.replace(at, 2, value);
}

// "mast-1  10.77.1.1  02:00:00:00:00:01", as the lists show the device.
QString DeviceLine(const ap_info_stu& device) {
  // A device with no name begins with its IP, with no leading spaces.
  const QString name = DeviceCellText(PageColumn::kName, device);
  return (name.isEmpty() ? QString() : name + QStringLiteral("  ")) +
         QString::fromStdString(IpText(device.ip)) + QStringLiteral("  ") +
         QString::fromStdString(TerminatedText(device.mac));
}
}  // namespace

ListColumns ManagementColumns() { return kManagementColumns; }

// By default, the plan dialog counts as accepted only when it returns Accepted, and the wait runs
// modally.
CManagementDlg::CManagementDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CListPageDlg(app, services, kManagementPage, 1018, kManagementColumns, kIpColumn, parent),
      backup_(AddCommandButton("backup", TextKey("Back up"), 10)),
      restore_(AddCommandButton("restore", TextKey("Restore_config"), 120)),
      chooseFolder_(ChooseBackupFolder),
      chooseFile_(ChooseBackupFile),
      showPlan_([](CRestorePlanDlg& plan) { return plan.exec() == QDialog::Accepted; }),
      runWait_([](CWaitDlg& wait) { wait.exec(); }) {
  setObjectName(QStringLiteral("CManagementDlg"));
  backup_->setToolTip(Tr("Save the configurations of the ticked devices to files"));
  restore_->setToolTip(
      Tr("Put a saved configuration back onto the ticked device, or onto its own device"));
  connect(backup_, &QAbstractButton::clicked, this, &CManagementDlg::OnBackupButton);
  connect(restore_, &QAbstractButton::clicked, this, &CManagementDlg::OnRestoreButton);
  SetOperatePicture(app.skin.write);
  // Single-shot refresh, kDialogRefreshMs after a settings dialog closes or after a restore is
  // sent.
  dialogRefresh_.setSingleShot(true);
  dialogRefresh_.setInterval(kDialogRefreshMs);
  connect(&dialogRefresh_, &QTimer::timeout, this, [this] { RefreshPage(); });
}

// Joins any send still running on sender_ before the page's members are destroyed.
CManagementDlg::~CManagementDlg() { sender_.Wait(); }

// Clicks in any other column do nothing here.
void CManagementDlg::OnBodyClick(int row, int column) {
  if (column == kOperateColumn) OpenConfiguration(row);
}

void CManagementDlg::OpenConfiguration(int row) {
  // Null means the row has no record, and nothing opens.
  const ap_info_stu* shown = RowRecord(row);
  if (!shown) return;
  // The refresh is started only when the dialog actually opened; a device that could not be read
  // leaves the page as it is.
  if (RunDeviceConfiguration(app_, services_, sender_, TargetOf(*shown), this)) {
    dialogRefresh_.start();
  }
}

void CManagementDlg::Warn(const QString& text) {
  ShowMessage(this, {MessageIcon::kExclamation, QString(), text, true});
}

void CManagementDlg::OnBackupButton() {
  const std::vector<ap_info_stu> selected = SelectedRecords();
  if (selected.empty()) return Warn(Tr("Please select the devices!"));
  const QString folder = chooseFolder_(this);
  // A cancelled chooser leaves the remembered folder as it was.
  if (folder.isEmpty()) return;
  BackupFolder() = folder;

  int written = 0;
  QStringList failures;
  for (const ap_info_stu& shown : selected) {
    const std::string mac = TerminatedText(shown.mac);
    // The store holds what the device reported last; the row may be older.
    ap_info_stu device{};
    Status saved = services_.Store().GetDevice(mac, device);
    // A read that succeeds but carries another MAC counts as not found, so that device is listed
    // among the failures and not written.
    if (saved && TerminatedText(device.mac) != mac) {
      saved = Status::NotFound("the device is no longer in the device list");
    }
    if (saved) {
      // Each device gets its own file, named from its MAC, inside the chosen folder.
      saved = WriteBackupFile(std::filesystem::path(folder.toStdString()) / BackupFileName(mac),
                              BackupOf(device));
    }
    // One failure does not stop the loop; each failing device is logged and listed with its
    // reason.
    if (saved) {
      ++written;
    } else {
      LogWarning(saved, "cannot back up " + mac);
      failures << DeviceLine(shown) + QStringLiteral(": ") + QString::fromStdString(saved.reason());
    }
  }
  // CountedText picks the singular or plural wording for `written`, and Filled then puts the
  // folder, in native separators, into its "%s".
  QString text = Filled(QString::fromStdString(CountedText(
                            TextKey("1 configuration file was written to %s."),
                            TextKey("%d configuration files were written to %s."), written)),
                        QDir::toNativeSeparators(folder));
  // The keys warning appears only when every file was written; otherwise the list of failures
  // takes its place.
  if (!failures.isEmpty()) {
    text += QStringLiteral("\n\n") + Tr("Not written:") + QStringLiteral("\n") +
            failures.join(QStringLiteral("\n"));
  } else {
    text += QStringLiteral("\n\n") + Tr("The files hold the devices' keys: keep them private.");
  }
  // Any failure raises the exclamation icon.
  ShowMessage(this, {failures.isEmpty() ? MessageIcon::kNone : MessageIcon::kExclamation, QString(),
                     text, true});
}

void CManagementDlg::OnRestoreButton() {
  const std::vector<ap_info_stu> selected = SelectedRecords();
  // Zero ticks or one tick are allowed: none restores onto the device the file names, and one
  // restores onto that device.
  if (selected.size() > 1) {
    return Warn(
        Tr("Tick one device to restore onto, or none to restore the device the file "
           "was saved from."));
  }
  const QString path = chooseFile_(this);
  if (path.isEmpty()) return;
  // The folder is remembered from the chosen file even if reading the file then fails.
  BackupFolder() = QFileInfo(path).absolutePath();
  const QString nothingSent = QStringLiteral("\n\n") + Tr("Nothing was sent.");

  const Result<ConfigurationBackup> backup = ReadBackupFile(path.toStdString());
  if (!backup) {
    return Warn(
        Filled(Tr("The file cannot be restored: %s"), QString::fromStdString(backup.reason())) +
        nothingSent);
  }
  // The ticked device wins over the MAC stored in the file.
  const std::string mac = selected.empty() ? backup->mac : TerminatedText(selected.front().mac);
  ap_info_stu device{};
  if (const Status read = services_.Store().GetDevice(mac, device); !read) {
    LogWarning(read, "cannot read " + mac + " from the device list");
    return Warn(Filled(Tr("The device cannot be read from the device list: %s"),
                       QString::fromStdString(read.reason())) +
                nothingSent);
  }
  // As in Back up, a record that comes back with another MAC means the device is not in the list.
  if (TerminatedText(device.mac) != mac) {
    return Warn(Filled(Tr("The device %s that the file was saved from is not in the list. Search "
                          "for it, or tick the device to restore onto."),
                       QString::fromStdString(mac)) +
                nothingSent);
  }
  const DeviceTarget target = TargetOf(device);
  // Stops before any planning when CheckReachable refuses the target.
  if (!CheckReachable({target})) return;

  // A failed read leaves the list empty, so the plan's address checks see no stored addresses.
  std::vector<std::string> storedIps;
  if (const Status read = services_.Store().GetAllIps(storedIps); !read) {
    LogWarning(read, "cannot read the addresses of the stored devices");
    storedIps.clear();
  }
  const RestorePlan plan = PlanRestore(*backup, target, device, storedIps);
  if (!plan.failure.empty()) {
    // The core refuses; the model's refusal is worded here in the user's
    // language, the checks' messages come translated.
    const QString reason = backup->model != device.ap_type
                               ? Filled(Filled(Tr("The file holds a configuration for model %s, "
                                                  "and the device is model %s."),
                                               QString::fromStdString(ModelText(backup->model))),
                                        QString::fromStdString(ModelText(device.ap_type)))
                               : QString::fromStdString(plan.failure);
    return Warn(DeviceLine(device) + QStringLiteral("\n\n") + reason + nothingSent);
  }
  // A plan with no changes only informs; nothing is sent and no refresh is started.
  if (!plan.configuration.HasChanges()) {
    return ShowMessage(this,
                       {MessageIcon::kNone, QString(),
                        DeviceLine(device) + QStringLiteral("\n\n") +
                            Tr("The device already holds this configuration: nothing to send."),
                        true});
  }

  CRestorePlanDlg dialog(app_, DeviceLine(device), DeviceCellText(PageColumn::kWorkMode, device),
                         QDir::toNativeSeparators(path),
                         ConfigurationChanges(device, plan.configuration, plan.restoredFields),
                         plan.kept, this);
  // Automatic refresh stays off across both the plan dialog and the sending wait, and comes back
  // on before any result message.
  services_.SetAutomaticRefresh(false);
  const bool send = showPlan_(dialog);
  QStringList unanswered;
  // SendRestore runs only when the plan was accepted.
  const bool answered = send && SendRestore(plan.configuration, unanswered);
  services_.SetAutomaticRefresh(true);
  // A declined plan ends here, with no refresh and no message.
  if (!send) return;
  // The refresh starts even when some messages went unanswered, since the device may hold part of
  // the configuration.
  dialogRefresh_.start();
  if (!answered) {
    return Warn(DeviceLine(device) + QStringLiteral("\n\n") +
                Filled(Tr("The device did not acknowledge %s. It may hold only part of the "
                          "configuration: restore the file again."),
                       unanswered.join(QStringLiteral(", "))));
  }
  ShowMessage(this, {MessageIcon::kNone, QString(),
                     DeviceLine(device) + QStringLiteral("\n\n") +
                         Tr("The device took the saved configuration."),
                     true});
}

// Returns true only when every message was acknowledged. `unanswered` receives the names of the
// message types that were not, in message order.
bool CManagementDlg::SendRestore(const ManagementConfiguration& configuration,
                                 QStringList& unanswered) {
  CDeviceEngine& engine = services_.Engine();
  const std::string& mac = configuration.device.mac;
  const std::vector<ManagementMessage> messages = ManagementMessages(configuration);
  // A count taken before sending is the baseline, so earlier acknowledgements of the same type do
  // not count. A type at 2 before the send is acknowledged once it reaches 3.
  std::vector<std::size_t> before;
  before.reserve(messages.size());
  for (const ManagementMessage& message : messages) {
    before.push_back(engine.Acknowledgements(mac, message.type));
  }
  // The worker gets its own copy of the configuration and sends while this thread shows the wait
  // below.
  sender_.Start([&engine, configuration](std::stop_token stop) {
    SendManagementSave(engine, configuration, stop);
  });
  // Both lambdas capture this function's locals by reference and are used only inside it.
  const auto acknowledged = [&](std::size_t i) {
    return engine.Acknowledgements(mac, messages[i].type) > before[i];
  };
  const auto allAcknowledged = [&] {
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (!acknowledged(i)) return false;
    }
    return true;
  };

  {
    // The answers come within the engine's retransmissions; the wait ends
    // as soon as every message is acknowledged.
    CWaitDlg wait((kAnswerMs + 999) / 1000, false, 0, {}, app_.SkinFile(app_.skin.closeWait), this);
    wait.SetWaitText(Tr("Waiting for the device to take the configuration"));
    // The wait lasts kAnswerMs rounded up to whole seconds (2500 ms gives 3). Polling every 100 ms
    // accepts it as soon as every message is acknowledged; otherwise it runs out.
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, &wait, [&] {
      if (allAcknowledged()) wait.accept();
    });
    poll.start();
    // The poll timer and the first wait go out of scope here, before the worker is joined.
    runWait_(wait);
  }
  // Joining the sender first means the final acknowledgement counts are read after the whole send
  // has ended.
  sender_.Wait();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (acknowledged(i)) continue;
    const std::string_view name = MessageTypeName(messages[i].type);
    unanswered << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  }
  // Any unanswered type returns false without running the restart wait.
  if (!unanswered.isEmpty()) return false;

  // Only a device that took the whole save restarts or moves.
  if (const std::optional<RestartWait> restart = WaitAfterManagementSave(configuration)) {
    const QString address = QString::fromStdString(IpText(configuration.ip->ip.data()));
    // This wait can search for the device through the engine while it waits, as the restart wait
    // asks.
    CWaitDlg wait(restart->seconds, restart->searchWanted, restart->searches,
                  DeviceSearchSteps::Of(engine), app_.SkinFile(app_.skin.closeWait), this);
    wait.SetWaitText(Filled(restart->waitFor == RestartWait::For::kRestart
                                ? Tr("Waiting for the device to restart at %s")
                                : Tr("Waiting for the device at its new address %s"),
                            address));
    runWait_(wait);
  }
  // True means the whole save was acknowledged, whether or not a restart wait ran.
  return true;
}
