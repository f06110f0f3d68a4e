#pragma once
// CWepDlg: the WEP sub-form of the Wireless tab: authentication type, default
// key and four keys, each with its format. The tab shows it for the WEP
// security mode and reads it on Save.
//
// User-interface thread only.

#include <array>

#include "forms/child_form_dlg.h"
#include "forms/wireless_rules/wireless_settings.h"

class CWepDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  static constexpr int kKeys = 4;

  // Filled from the WEP fields of `initial`.
  CWepDlg(const CApplicationApp& app, const WirelessFormValues& initial, QWidget* parent);

  // Writes the sub-form's fields into `values`.
  void PutValues(WirelessFormValues& values) const;
  void SetLocked(bool locked);

  QComboBox* AuthType() const { return authType_; }
  QComboBox* DefaultKey() const { return defaultKey_; }
  QLineEdit* Key(int key) const { return keys_[key]; }
  QComboBox* KeyFormat(int key) const { return formats_[key]; }

 private:
  QComboBox* authType_;
  QComboBox* defaultKey_;
  std::array<QLineEdit*, kKeys> keys_{};
  std::array<QComboBox*, kKeys> formats_{};
};
