#pragma once
// CUpgradeDlg (page 137): the devices whose firmware can be upgraded, with a
// device search and "Upgrade". Search runs the list pages' 30-second search
// (CDeviceSearchRun), as on the Status page. Upgrade takes the ticked devices
// into the upgrade dialog (more than ten after asking whether to go in waves
// of ten, stations first), which shows each device's status in
// its row while it works; when the dialog closes the page searches once more
// and reloads a second later.
//
// Owns its widgets. User-interface thread only.

#include <QTimer>
#include <functional>

#include "pages/maintenance/device_command_page_dlg.h"

class CDeviceSearchRun;
class CTPicture;
class CUpgradeConfigDlg;

class CUpgradeDlg final : public CDeviceCommandPageDlg {
  Q_OBJECT
 public:
  static constexpr int kMacColumn = 4;
  static constexpr int kReloadDelayMs = 1000;

  // Runs the upgrade dialog and returns once it has closed. The page runs it
  // modally with the container's automatic refresh off; a test may drive it.
  using DialogRunner = std::function<void(CUpgradeConfigDlg& dialog)>;

  CUpgradeDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);

  void OnUpgradeButton();

  CDeviceSearchRun& SearchRun() const { return *searchRun_; }
  CTButtonPicture* SearchButton() const { return searchButton_; }
  CTButtonPicture* UpgradeButton() const { return upgradeButton_; }

  // Test seams.
  void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }
  void SetReloadDelay(int milliseconds) { reload_.setInterval(milliseconds); }
  bool IsReloadPending() const { return reload_.isActive(); }

 private:
  CTButtonPicture* searchButton_;
  CTButtonPicture* upgradeButton_;
  CTPicture* animation_;
  CDeviceSearchRun* searchRun_;
  QTimer reload_;
  DialogRunner runDialog_;
};

// The page's columns, in grid order.
ListColumns UpgradeColumns();
