#pragma once
// CManagementConfigDlg: the device management dialog, opened by the
// Management page for one device. Four tabs on a copy of the device's
// record: Wireless (CWirelessSetDlg), IPSET (CIPSetDlg), VLAN (CVlanDlg) and
// TimeReboot (CTimeRebootDlg), shown one at a time by their tab buttons.
//
// Save runs the tabs' saves in the order Wireless, IP, VLAN, reboot schedule
// and stops at the first failing check, showing that tab with every value
// kept. Otherwise it hands what changed to the page's sender (nothing when
// nothing changed), waits for the device when the change calls for it (60 s
// when the device restarts for its new VLAN and address, 15 s for a new
// address alone, both searching near the end), saying what it waits for, and
// closes as accepted. Cancel and the close button send nothing.
//
// The sender callback, the store callable and the engine callables must
// outlive the dialog. User-interface thread only.

#include <array>
#include <functional>

#include "forms/config_form_dlg.h"
#include "forms/management/ip_set_dlg.h"
#include "operations/management_save.h"
#include "operations/search_countdown.h"

class CTButtonPicture;
class CWirelessSetDlg;
class CVlanDlg;
class CTimeRebootDlg;

class CManagementConfigDlg : public CConfigFormDlg {
  Q_OBJECT
 public:
  enum Tab { kWirelessTab, kIpTab, kVlanTab, kScheduleTab, kTabs };

  using SenderStart = std::function<void(const ManagementConfiguration&)>;
  // Shows the wait; `text` says what it waits for.
  using WaitShower = std::function<void(const RestartWait& wait, const QString& text)>;

  // `device` is the stored record the tabs start from; `target` the device
  // the save goes to, as the page's list showed it.
  CManagementConfigDlg(const CApplicationApp& app, const ap_info_stu& device,
                       const DeviceTarget& target, CIPSetDlg::StoredIps storedIps,
                       SenderStart startSender, DeviceSearchSteps engine, QWidget* parent);

  void ShowTab(Tab tab);
  Tab CurrentTab() const { return current_; }
  void OnSave();
  // Test seam: what shows the wait after a save; by default the modal wait
  // dialog with the engine's searches.
  void SetWaitShower(WaitShower shower) { showWait_ = std::move(shower); }

  CTButtonPicture* TabButton(Tab tab) const { return tabButtons_[tab]; }
  CWirelessSetDlg* WirelessTab() const { return wireless_; }
  CIPSetDlg* IpTab() const { return ip_; }
  CVlanDlg* VlanTab() const { return vlan_; }
  CTimeRebootDlg* ScheduleTab() const { return schedule_; }
  CTButtonPicture* SaveButton() const { return save_; }
  CTButtonPicture* CancelButton() const { return cancel_; }

 private:
  DeviceTarget target_;
  SenderStart startSender_;
  DeviceSearchSteps engine_;
  WaitShower showWait_;
  std::array<CTButtonPicture*, kTabs> tabButtons_{};
  CWirelessSetDlg* wireless_;
  CIPSetDlg* ip_;
  CVlanDlg* vlan_;
  CTimeRebootDlg* schedule_;
  std::array<QWidget*, kTabs> tabs_{};
  CTButtonPicture* save_;
  CTButtonPicture* cancel_;
  Tab current_ = kWirelessTab;
};
