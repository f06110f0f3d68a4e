#pragma once
// CWepDlg: the WEP sub-form of the Wireless tab: authentication type, default
// key and four keys, each with its format. The tab shows it for the WEP
// security mode and reads it on Save. A list that does not offer the
// device's value shows its first entry, which Save writes, and a note beside
// it names the device's value.
//
// User-interface thread only.

#include <array>

#include "forms/child_form_dlg.h"
#include "rules/wireless/wireless_settings.h"

class CWepDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  static constexpr int kKeys = 4;

  // Filled from the WEP fields of `initial`, the form values of `device`.
  CWepDlg(const CApplicationApp& app, const WirelessFormValues& initial, const ap_info_stu& device,
          QWidget* parent);

  // Writes the sub-form's fields into `values`.
  void PutValues(WirelessFormValues& values) const;
  void SetLocked(bool locked);

  QComboBox* AuthType() const { return authType_; }
  QComboBox* DefaultKey() const { return defaultKey_; }
  QLineEdit* Key(int key) const { return keys_[key]; }
  QComboBox* KeyFormat(int key) const { return formats_[key]; }
  // The notes beside the authentication type, the default key and each key's
  // format.
  CTStatic* AuthNote() const { return authNote_; }
  CTStatic* DefaultKeyNote() const { return defaultKeyNote_; }
  CTStatic* FormatNote(int key) const { return formatNotes_[key]; }

 private:
  QComboBox* authType_;
  QComboBox* defaultKey_;
  std::array<QLineEdit*, kKeys> keys_{};
  std::array<QComboBox*, kKeys> formats_{};
  CTStatic* authNote_;
  CTStatic* defaultKeyNote_;
  std::array<CTStatic*, kKeys> formatNotes_{};
};
