#pragma once
// CBridgeSearcgAPDlg: the bridge wizard's first step, the site survey. It
// asks the device to scan for access points when it is created and again on
// its scan button, shows the busy animation while the scan runs (until the
// device sent its last result page, or 30 s), then lists the access points
// from the store: a tick box, SSID, channel, MAC, security and a signal
// picture, or a note when the device found none. A click on a row ticks it
// alone; a click on the ticked row unticks it. A click on a header cell sorts
// by that column, ascending at first, the direction turning at each further
// click on it.
//
// The scan runs on a worker thread of the step's own; its end is handed back
// to this thread, and a scan that a newer one replaced is not shown. The
// worker is stopped and joined when the step goes. User-interface thread
// only.

#include <optional>
#include <vector>

#include "forms/bridge/bridge_wizard_services.h"
#include "forms/child_form_dlg.h"
#include "model/scan_entry.h"
#include "operations/sender_slot.h"

class CGridCtrl;
class CGridNote;
class CTButtonPicture;
class CTPicture;
class CTStatic;

class CBridgeSearcgAPDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds kScanLimit{30};
  static constexpr int kRowHeight = 32;

  CBridgeSearcgAPDlg(const CApplicationApp& app, BridgeWizardServices services, DeviceTarget device,
                     QSize size, QWidget* parent);

  // Empties the list and starts a new scan (the one running is stopped).
  void StartScan();
  bool IsScanning() const { return scanning_; }
  // Lists the store's scan results in the current order.
  void ShowResults();

  // The ticked access point; none while no row is ticked.
  std::optional<ScanEntry> TickedAccessPoint() const;
  bool SortAscending() const { return ascending_; }

  CGridCtrl* Grid() const { return grid_; }
  CTButtonPicture* ScanButton() const { return scanButton_; }
  CTPicture* Animation() const { return animation_; }
  // Over the empty list after a scan that found nothing.
  CGridNote* Note() const { return note_; }

 signals:
  // A row was ticked (true), or the last tick went (false).
  void tickChanged(bool ticked);

 private:
  void OnCellClicked(int row, int column);
  void OnScanFinished(int scan);
  void ShowScanning(bool scanning);

  BridgeWizardServices services_;
  DeviceTarget device_;
  CGridCtrl* grid_;
  CTButtonPicture* scanButton_;
  CTPicture* animation_;
  CTStatic* scanningText_;
  CGridNote* note_ = nullptr;
  // One per body row: entries_[row - 1].
  std::vector<ScanEntry> entries_;
  int tickedRow_ = 0;
  int sortColumn_;
  int sortKey_;
  bool ascending_ = false;
  bool scanning_ = false;
  // Counts the scans started, so the end of a replaced one is ignored.
  int scan_ = 0;
  // Declared last, so it is joined before the members its worker reaches.
  CSenderSlot scanner_;
};
