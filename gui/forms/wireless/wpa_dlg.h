#pragma once
// CWpaDlg: the RADIUS sub-form of the Wireless tab (security modes WPA and
// WPA2): cipher, server address and port, key and key update interval. The
// tab shows it for those modes and reads it on Save.
//
// User-interface thread only.

#include "forms/child_form_dlg.h"
#include "rules/wireless/wireless_settings.h"

class CTIpAddressCtrl;

class CWpaDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  // Filled from the RADIUS fields of `initial`, the form values of `device`.
  CWpaDlg(const CApplicationApp& app, const WirelessFormValues& initial, const ap_info_stu& device,
          QWidget* parent);

  // Writes the sub-form's fields into `values`.
  void PutValues(WirelessFormValues& values) const;
  void SetLocked(bool locked);

  QComboBox* Cipher() const { return cipher_; }
  CTIpAddressCtrl* Server() const { return server_; }
  QLineEdit* Port() const { return port_; }
  QLineEdit* Key() const { return key_; }
  QLineEdit* KeyInterval() const { return keyInterval_; }
  // The note beside the cipher list.

 private:
  QComboBox* cipher_;
  CTIpAddressCtrl* server_;
  QLineEdit* port_;
  QLineEdit* key_;
  QLineEdit* keyInterval_;
  CTStatic* cipherNote_;
};
