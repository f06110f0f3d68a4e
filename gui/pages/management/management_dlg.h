#pragma once
// CManagementDlg: the Management page. The device list with each device's
// main settings, without a search of its own; a click on a row's Operate
// picture opens the device management dialog on that device's stored
// record, with the container's automatic refresh off while it is open. The
// list is read again 2 s after the dialog closes, whether it saved or not,
// so the devices' answers show.
//
// Back up writes the configuration files of the ticked devices to a folder
// the user chooses, and says how many were written and why any was not.
// Restore takes a file and puts it back onto the ticked device, or onto the
// device the file names when none is ticked: it shows what changes and asks
// before it sends through the management dialog's save, waits for the
// device's answers (and for its restart when the save calls for one), and
// says what came of it. A damaged or newer file, another model, a failing
// check or an address another known device holds send nothing.
//
// A save's messages go out from the page's sender thread, which may outlive
// the dialog; the page joins it when it closes. Talks to the engine, the
// store and the container through its page services. User-interface thread
// only.

#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "operations/sender_slot.h"
#include "pages/list_page/list_page_dlg.h"

class CManagementConfigDlg;
class CRestorePlanDlg;
class CTButtonPicture;
class CWaitDlg;
struct ManagementConfiguration;

class CManagementDlg : public CListPageDlg {
  Q_OBJECT
 public:
  static constexpr int kIpColumn = 4;
  static constexpr int kOperateColumn = 11;
  static constexpr int kDialogRefreshMs = 2000;
  // Longer than the engine's retransmissions of a command last.
  static constexpr int kAnswerMs = 10000;

  // Asks the user for a path; empty when none was chosen.
  using PathChooser = std::function<QString(QWidget* parent)>;
  // Shows the restore's plan; true when the user chose to send.
  using PlanShower = std::function<bool(CRestorePlanDlg& plan)>;
  using WaitRunner = std::function<void(CWaitDlg& wait)>;

  CManagementDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);
  ~CManagementDlg() override;

  // What a click on a row's Operate cell does.
  void OpenConfiguration(int row);

  void OnBackupButton();
  void OnRestoreButton();
  CTButtonPicture* BackupButton() const { return backup_; }
  CTButtonPicture* RestoreButton() const { return restore_; }

  // Test seams: the refresh after the dialog, and the sender's end.
  void SetDialogRefreshInterval(int milliseconds) { dialogRefresh_.setInterval(milliseconds); }
  bool IsDialogRefreshPending() const { return dialogRefresh_.isActive(); }
  void WaitForSender() { sender_.Wait(); }
  // Test seams of Back up and Restore: the folder and file dialogs, the plan
  // dialog, and the waits for the device's answers and restart.
  void SetFolderChooser(PathChooser chooser) { chooseFolder_ = std::move(chooser); }
  void SetBackupFileChooser(PathChooser chooser) { chooseFile_ = std::move(chooser); }
  void SetPlanShower(PlanShower shower) { showPlan_ = std::move(shower); }
  void SetWaitRunner(WaitRunner runner) { runWait_ = std::move(runner); }

 protected:
  void OnBodyClick(int row, int column) override;

 private:
  // The messages of a restore sent and acknowledged; false when one was not.
  bool SendRestore(const ManagementConfiguration& configuration, QStringList& unanswered);
  void Warn(const QString& text);

  CTButtonPicture* backup_;
  CTButtonPicture* restore_;
  PathChooser chooseFolder_;
  PathChooser chooseFile_;
  PlanShower showPlan_;
  WaitRunner runWait_;
  QTimer dialogRefresh_;
  // Declared last, so it is joined before the members it may use go.
  CSenderSlot sender_;
};

// The Management page's columns, in grid order.
ListColumns ManagementColumns();
