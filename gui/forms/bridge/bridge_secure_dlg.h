#pragma once
// CBridgeSecureDlg: the bridge wizard's second step, the link's security:
// the SSID, the channel (the Wireless tab's list for the device's country,
// band and bandwidth), the security mode (None or a pre-shared key mode),
// the cipher and the key; the key update interval is hidden and stays 0.
// Prefilled from the access point chosen in the survey.
//
// An access point whose security the wizard cannot join (WEP, enterprise or
// an unknown code) gets a message saying so and what the user can do
// instead, in place of the fields; the step then cannot be passed.
//
// Works on its own copy of the Device record; reaches neither the engine
// nor the store. User-interface thread only.

#include <vector>

#include "forms/child_form_dlg.h"
#include "forms/wireless/pre_shared_key_controls.h"
#include "rules/bridge/bridge_settings.h"

class CTStatic;

class CBridgeSecureDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  CBridgeSecureDlg(const CApplicationApp& app, const ap_info_stu& device, QSize size,
                   QWidget* parent);

  // Fills the step from the chosen access point; the user's earlier entries
  // are replaced.
  void Prefill(const ScanEntry& accessPoint);
  bool IsJoinable() const { return joinable_; }
  // The key is what the scan cannot tell: the focus goes there when shown.
  void FocusKey();
  // The checks; a failure shows its message, moves the focus to the SSID
  // when the SSID failed, and returns false with every field kept.
  // Otherwise `link` holds the step's values.
  bool Next(BridgeLinkValues& link);
  // What the fields hold now.
  BridgeLinkValues Values() const;

  CTStatic* Message() const { return message_; }
  QLineEdit* Ssid() const { return ssid_; }
  QComboBox* Channel() const { return channel_; }
  QComboBox* SecurityMode() const { return securityMode_; }
  // kCipherAes, kCipherTkip or kCipherTkipAes.
  QRadioButton* CipherButton(int cipher) const { return preSharedKey_.Button(cipher); }
  QLineEdit* Key() const { return key_; }
  QLineEdit* KeyInterval() const { return keyInterval_; }

 private:
  void ShowSecurityControls();

  ap_info_stu device_;
  bool joinable_ = true;
  CTStatic* heading_;
  CTStatic* message_;
  QLineEdit* ssid_;
  QComboBox* channel_;
  QComboBox* securityMode_;
  QLineEdit* key_;
  QLineEdit* keyInterval_;
  // The cipher buttons, the key and their labels.
  CPreSharedKeyControls preSharedKey_;
  // Every field and its label, hidden for an access point the step cannot
  // join.
  std::vector<QWidget*> fields_;
};
