#pragma once
// CVlanDlg: the VLAN tab of the management dialog: the VLAN switch and the
// ID fields of the device's model (KT1000 all six, KT1100 four, other models
// Manage VLAN and WLAN). The switch enables the ID fields; a device that is
// not an access point shows the tab greyed. What it shows and checks comes
// from the VLAN tab rules.
//
// The tab works on its own copy of the Device record. Save checks the shown
// fields and hands back the VLAN section with its changed flag. Without a
// parent it is a window of its own (tests, screenshots). User-interface
// thread only.

#include <array>

#include "forms/child_form_dlg.h"
#include "rules/management/vlan_settings.h"

class CTStatic;
class QCheckBox;

class CVlanDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 300;
  static constexpr int kIdLength = 4;

  CVlanDlg(const CApplicationApp& app, const ap_info_stu& device, QWidget* parent);

  // With the switch on, checks the shown fields in order; a failure shows
  // its message, takes the focus to the field and returns false. Otherwise
  // `save` holds the section and whether it changed.
  bool Save(VlanSave& save);
  VlanFormValues Values() const;

  QCheckBox* EnableBox() const { return enable_; }
  QLineEdit* IdEdit(VlanField field) const { return ids_[static_cast<int>(field)]; }
  CTStatic* IdLabel(VlanField field) const { return labels_[static_cast<int>(field)]; }

 private:
  void EnableIds(bool enabled);

  ap_info_stu device_;
  QCheckBox* enable_;
  std::array<CTStatic*, kVlanFieldCount> labels_{};
  std::array<QLineEdit*, kVlanFieldCount> ids_{};
};
