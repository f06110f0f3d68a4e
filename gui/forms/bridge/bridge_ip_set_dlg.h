#pragma once
// CBridgeIPSetDlg: the bridge wizard's third step, the device's IP settings
// once it is a station: address, mask, gateway and the two DNS servers,
// filled from the device's current ones. Next checks them and builds the IP
// block the bridge message carries (static addressing, no restart).
//
// User-interface thread only.

#include <array>
#include <span>
#include <string>

#include "forms/child_form_dlg.h"
#include "model/command_payloads.h"

class CTIpAddressCtrl;
class CTStatic;

class CBridgeIPSetDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  enum Field { kIp, kMask, kGateway, kPrimaryDns, kSecondaryDns, kFields };

  CBridgeIPSetDlg(const CApplicationApp& app, QSize size, QWidget* parent);

  void Fill(const ap_info_stu& device);
  // The IP settings check, then the address change check against the
  // device's current address and the addresses the store knows. A failure
  // shows its message and returns false with the fields kept; otherwise
  // `block` is the new IP block.
  bool Next(const IpBytes& currentIp, std::span<const std::string> storedIps, IpBlock& block);

  CTIpAddressCtrl* Address(Field field) const { return fields_[field]; }

 private:
  CTStatic* topTip_;
  std::array<CTIpAddressCtrl*, kFields> fields_{};
};
