#pragma once
// The Reboot and Restore pages: restart, or reset to factory settings, the
// ticked devices. After the user confirms, the page's sender sends the
// command (SendRestart: access points of bridged stations first, the rest
// 200 ms later) while a 60-second wait dialog counts down and searches for
// the devices near its end; meanwhile the rows' Status cells show each
// device's stored status every second ("Restarting", "Reseting" once it
// acknowledges, "Online" once it is back). When the wait is over the page
// searches once more, reloads a second later and says how many devices came
// back, naming those that did not (no answer, refused, or not back yet). The
// pages have no Search button.
//
// Owns its widgets and its sender thread, which it stops and joins when it
// closes. User-interface thread only.

#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "operations/restart_operation.h"
#include "operations/restart_watch.h"
#include "operations/sender_slot.h"
#include "pages/maintenance/device_command_page_dlg.h"

class CWaitDlg;

class CRestartPageDlg : public CDeviceCommandPageDlg {
  Q_OBJECT
 public:
  static constexpr int kIpColumn = 4;
  static constexpr int kWaitSeconds = 60;
  static constexpr int kStatusTickMs = 1000;
  static constexpr int kRefreshDelayMs = 1000;

  // Shows the wait dialog and returns once it has ended. The page runs it
  // modally; a test may tick it itself.
  using WaitRunner = std::function<void(CWaitDlg& wait)>;

  ~CRestartPageDlg() override;

  // The command button: confirm, send, wait, search, reload.
  void OnCommandButton();
  // One second of the wait: each commanded device's stored status into its
  // row. The status timer calls it.
  void OnStatusTick();

  RestartCommand Command() const { return kind_.command; }
  int Searches() const { return kind_.searches; }
  CTButtonPicture* CommandButton() const { return button_; }

  // Test seams.
  void SetWaitRunner(WaitRunner runner) { runWait_ = std::move(runner); }
  void SetTimerIntervals(int statusTickMs, int refreshDelayMs);
  bool IsStatusTimerActive() const { return statusTimer_.isActive(); }
  bool IsRefreshPending() const { return refresh_.isActive(); }
  // Joins the sender, so its datagrams are out when this returns.
  void WaitForSender() { sender_.Wait(); }

 protected:
  struct Kind {
    RestartCommand command;
    const char* buttonKey;
    // Language keys for one device and for several ("%d" the count): the
    // confirmation, and what the wait dialog says it waits for.
    const char* questionOne;
    const char* questionSeveral;
    const char* waitOne;
    const char* waitSeveral;
    int searches;  // of the wait dialog
  };
  CRestartPageDlg(const CApplicationApp& app, CPageServices& services, int pageId, int gridId,
                  ListColumns columns, const Kind& kind, QWidget* parent);

 private:
  Kind kind_;
  CTButtonPicture* button_;
  QTimer statusTimer_;
  QTimer refresh_;
  WaitRunner runWait_;
  // The end of the wait: the reload, then what became of the devices.
  void OnWaitOver();

  // The devices of the last command, in grid order.
  std::vector<DeviceTarget> commanded_;
  std::optional<CRestartWatch> watch_;
  // Declared last, so it is joined before the members above go.
  CSenderSlot sender_;
};

// CRebootDlg (dialog template 136, grid 1128): "Reboot" sends reboot; three
// searches at the end of the wait.
class CRebootDlg final : public CRestartPageDlg {
  Q_OBJECT
 public:
  CRebootDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);
};

// CRestoreDlg (dialog template 138, grid 1097): "Restore" sends
// factory_reset; five searches at the end of the wait; sorts by power too.
class CRestoreDlg final : public CRestartPageDlg {
  Q_OBJECT
 public:
  CRestoreDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);
};
