#pragma once
// CWirelessSetDlg: the Wireless tab of the management dialog: SSID and its
// hiding, wireless mode, bandwidth, power, country, channel and extension
// channel, and the security mode with its pre-shared key controls or its
// WEP (CWepDlg) or RADIUS (CWpaDlg) sub-form. Every list and every reaction
// comes from the wireless rules; the widgets only show them. The device's
// operating mode locks what it takes from elsewhere, and a locked control
// says so in its tip. Where a list does not offer the device's value, a note
// beside it names that value: the list shows what Save writes instead, or an
// entry that keeps the value (a country the table lacks, an unknown security
// mode).
//
// The tab works on its own copy of the Device record and reaches neither
// the engine nor the store: Save checks the fields and hands back the new
// wireless block. Without a parent it is a window of its own (tests,
// screenshots). User-interface thread only.

#include <array>

#include "forms/child_form_dlg.h"
#include "forms/wireless/pre_shared_key_controls.h"
#include "rules/checks/check_result.h"
#include "rules/wireless/control_states.h"
#include "rules/wireless/radio_choices.h"
#include "rules/wireless/wireless_settings.h"

class CTStatic;
class CWepDlg;
class CWpaDlg;
class QCheckBox;

class CWirelessSetDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  static constexpr int kWidth = 950;
  static constexpr int kHeight = 300;

  CWirelessSetDlg(const CApplicationApp& app, const ap_info_stu& device, QWidget* parent);

  // Runs the checks in the tab's order. A failure shows its message, moves
  // the focus where the check says and returns false; every field keeps its
  // value. Otherwise `block` is the new wireless block and `changed` tells
  // whether it differs from the device's.
  bool Save(WirelessBlock& block, bool& changed);
  // What the fields hold now.
  WirelessFormValues Values() const;

  QLineEdit* Ssid() const { return ssid_; }
  QCheckBox* HideSsid() const { return hideSsid_; }
  QComboBox* WirelessMode() const { return wirelessMode_; }
  QComboBox* Bandwidth() const { return bandwidth_; }
  QLineEdit* Power() const { return power_; }
  CTStatic* PowerRange() const { return powerRange_; }
  QComboBox* Country() const { return country_; }
  QComboBox* Channel() const { return channel_; }
  QComboBox* ExtensionChannel() const { return extensionChannel_; }
  QComboBox* SecurityMode() const { return securityMode_; }
  // kCipherAes, kCipherTkip or kCipherTkipAes.
  QRadioButton* CipherButton(int cipher) const { return preSharedKey_.Button(cipher); }
  QLineEdit* Key() const { return key_; }
  QLineEdit* KeyInterval() const { return keyInterval_; }
  CWepDlg* WepForm() const { return wep_; }
  CWpaDlg* RadiusForm() const { return radius_; }

  // The notes beside the lists whose device value is not offered.
  CTStatic* WirelessModeNote() const { return modeNote_; }
  CTStatic* BandwidthNote() const { return bandwidthNote_; }
  CTStatic* CountryNote() const { return countryNote_; }
  CTStatic* ChannelNote() const { return channelNote_; }
  CTStatic* SecurityModeNote() const { return securityNote_; }

 private:
  void ShowBandwidths();
  void ShowChannels();
  void ShowExtensionChannels();
  // Each radio list's note: the device's value where the list lacks it.
  void ShowRadioNotes();
  // The controls the operating mode locks say why in their tips.
  void ShowLockReasons();
  void ShowSecurityControls();
  void MoveFocusTo(FormField field);

  ap_info_stu device_;
  RadioContext context_;
  OperatingModeLocks locks_;
  RadioChoices radio_;

  QLineEdit* ssid_;
  QCheckBox* hideSsid_;
  QComboBox* wirelessMode_;
  QComboBox* bandwidth_;
  QLineEdit* power_;
  CTStatic* powerRange_;
  QComboBox* country_;
  QComboBox* channel_;
  QComboBox* extensionChannel_;
  QComboBox* securityMode_;
  QLineEdit* key_;
  QLineEdit* keyInterval_;
  // Cipher buttons, key, interval and their labels.
  CPreSharedKeyControls preSharedKey_;
  CWepDlg* wep_;
  CWpaDlg* radius_;
  CTStatic* modeNote_ = nullptr;
  CTStatic* bandwidthNote_ = nullptr;
  CTStatic* countryNote_ = nullptr;
  CTStatic* channelNote_ = nullptr;
  CTStatic* securityNote_ = nullptr;
};
