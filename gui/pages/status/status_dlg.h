#pragma once
// CStatusDlg: the Status page. The device list with the device name editable
// in place and a picture that opens the device's web page, plus the device
// search: Search starts a 30-second run that broadcasts a search and
// refreshes the list every 3 s, with the menu and the container's automatic
// refresh locked until it ends or Stop is pressed; the program starts one
// such run when its window first opens. Devices that have only
// announced themselves follow the stored ones on the last page, in the
// offline colour.
//
// Set IP, Set Bridge and RV-SYNC act on the ticked devices: Set IP opens the
// multi-device IP form (which gives no device an address another known
// device holds), the other two the switch forms (devices whose model or
// operation mode has no such switch are left out). The devices are those
// of the ticked rows' records. Each command's datagrams go out from a sender
// thread of its own kind; the switches and the rename refresh the list 2 s
// after sending.
//
// Before a command opens its form or a rename is sent, its devices are
// checked: a device in no local subnet cannot be reached, and the page says
// so and why instead of sending into the void. A search that ends with the
// list empty leaves a note over the grid: what to check, and which network
// cards were searched. When another program holds the device ports, the
// note says so, and which ports, as soon as a search is started.
//
// Talks to the engine, the store, the menu and the container through its page
// services; owns its widgets and its sender threads, which it joins when it
// closes. User-interface thread only.

#include <QTimer>

#include "operations/sender_slot.h"
#include "operations/switch_operation.h"
#include "pages/list_page/device_search_run.h"
#include "pages/list_page/list_page_dlg.h"

class CTPicture;
class CGridNote;
class CSwitchSetMultiDlg;

class CStatusDlg : public CListPageDlg {
  Q_OBJECT
 public:
  static constexpr int kSearchTickMs = CDeviceSearchRun::kTickMs;
  static constexpr int kSearchTicks = CDeviceSearchRun::kTicks;
  static constexpr int kTicksPerSearch = CDeviceSearchRun::kTicksPerSearch;
  static constexpr int kCommandRefreshMs = 2000;
  static constexpr int kIpColumn = 4;

  CStatusDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);
  ~CStatusDlg() override;

  // Search button: starts a search, or stops the one running.
  void OnSearchButton();
  // One tick of the running search, as its timer gives it every second.
  void OnSearchTick();
  bool IsSearching() const;
  int SearchTicks() const;

  // The command buttons; each opens its form modally.
  void OnSetIpButton();
  void OnSetBridgeButton();
  void OnRvSyncButton();

  // Test seams for the search tick and the refresh after a command.
  void SetTimerIntervals(int searchTickMs, int commandRefreshMs);
  bool IsCommandRefreshPending() const { return commandRefresh_.isActive(); }
  // Joins every sender thread, so their datagrams are out when this returns.
  void WaitForSenders();

  CTButtonPicture* SearchButton() const { return searchButton_; }
  CTPicture* Animation() const { return animation_; }
  // The note over an empty list after a search; hidden otherwise.
  CGridNote* Note() const { return note_; }

  // The program has started: one search, as if Search had been pressed.
  void OnProgramStarted() override;

 protected:
  std::vector<ap_info_stu> UnstoredRecords(const std::string& searchText, int room) const override;
  void OnBodyClick(int row, int column) override;

 private:
  void OnEditEnded(int row, int column);
  // After a search that found nothing: what to check, and the adapters
  // searched; or that another program holds the device ports.
  void ShowWhyNothingAnswered();
  // The note that another program holds the device ports, when it does.
  bool ShowPortsInUse();
  void ShowNote(const std::vector<std::string>& sentences);
  // Runs a command's modal form with the container's automatic refresh off,
  // then refreshes; the form's result.
  int RunForm(QDialog& form);
  void RunSwitchCommand(CSwitchSetMultiDlg& form, const std::vector<DeviceTarget>& selection,
                        DeviceSwitch which, CSenderSlot& sender);
  // The first selected device's stored record; zero when it is not stored.
  ap_info_stu FirstSelectedRecord(const std::vector<DeviceTarget>& selection) const;
  void Warn(const char* key);

  CTButtonPicture* searchButton_;
  CTButtonPicture* setIpButton_;
  CTButtonPicture* setBridgeButton_;
  CTButtonPicture* rvSyncButton_;
  CTPicture* animation_;
  CDeviceSearchRun* searchRun_;
  CGridNote* note_;
  QTimer commandRefresh_;
  QString oldName_;
  // Declared last, so they are joined before the members they post to go.
  CSenderSlot renameSender_;
  CSenderSlot ipSender_;
  CSenderSlot bridgeSender_;
  CSenderSlot tdmaSender_;
};

// The Status page's columns, in grid order.
ListColumns StatusColumns();
