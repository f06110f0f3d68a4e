#pragma once
// CIPSetDlg: the IP tab of the management dialog: the device's address,
// subnet mask, gateway and two DNS servers, and its name. Everything it
// decides comes from the IP tab rules; the widgets only show the values.
//
// The tab works on its own copy of the Device record; the store is read only
// through `storedIps`, at the moment of a save, for the address-in-use check.
// Save checks the fields and hands back the set_ip block and the name with
// their changed flags. Without a parent it is a window of its own (tests,
// screenshots). User-interface thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "forms/child_form_dlg.h"
#include "rules/management/ip_tab_settings.h"

class CTIpAddressCtrl;

class CIPSetDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 300;
  static constexpr int kNameLength = 32;

  // The stored devices' address texts (the store's GetAllIps), empty when the
  // store cannot be read.
  using StoredIps = std::function<std::vector<std::string>()>;

  CIPSetDlg(const CApplicationApp& app, const ap_info_stu& device, StoredIps storedIps,
            QWidget* parent);

  // Runs the tab's checks in order. A failure shows its message (a bad name
  // also takes the focus to the name) and returns false; every field keeps
  // its value. Otherwise `save` holds the blocks and flags.
  bool Save(IpTabSave& save);
  IpTabValues Values() const;

  enum Address { kIp, kMask, kGateway, kPrimaryDns, kSecondaryDns, kAddresses };
  CTIpAddressCtrl* AddressControl(Address address) const { return addresses_[address]; }
  QLineEdit* Name() const { return name_; }

 private:
  ap_info_stu device_;
  StoredIps storedIps_;
  std::array<CTIpAddressCtrl*, kAddresses> addresses_{};
  QLineEdit* name_;
};
