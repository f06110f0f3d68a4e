/*
 * Builds the VLAN tab. It makes one hidden edit for each VlanField up front, filled from
 * VlanFormValuesOf, then places and shows only the rows VlanRowsFor returns for the device's
 * model, in that order below the switch. Hidden edits keep their first text, so Values returns
 * every ID. The switch greys the edits, and a work mode that IsVlanSettable rejects greys the
 * switch and the edits for good.
 */
#include "forms/management/vlan_dlg.h"

#include <QCheckBox>
#include <QLineEdit>

#include "controls/greyed_reason.h"
#include "controls/t_static.h"
#include "forms/check_message.h"
#include "forms/config_form_dlg.h"
#include "forms/management/tab_layout.h"
#include "translation/window_translation.h"

using namespace tab_layout;

namespace {
constexpr int kFieldWidth = 100;

// By VlanField.
constexpr int kIdControls[kVlanFieldCount] = {1009, 1072, 1010, 1073, 1074, 1075};

// Any focus not listed here lands on the Manage VLAN edit.
VlanField FieldOfFocus(FormField focus) {
  switch (focus) {
    case FormField::kVlanWlan:
      return VlanField::kWlan;
    case FormField::kVlanPvid:
      return VlanField::kPvid;
    case FormField::kVlanLan2:
      return VlanField::kLan2;
    case FormField::kVlanLan3:
      return VlanField::kLan3;
    case FormField::kVlanLan4:
      return VlanField::kLan4;
    default:
      return VlanField::kManage;
  }
}
}  // namespace

CVlanDlg::CVlanDlg(const CApplicationApp& app, const ap_info_stu& device, QWidget* parent)
    : CChildFormDlg(app, QSize(kWidth, kHeight), parent),
      device_(device),
      enable_(new QCheckBox(TrKey("Enable"), this)) {
  setObjectName(QStringLiteral("CVlanDlg"));
  AddLabel(TextKey("VLAN configuration"), LabelRect(0));
  enable_->setObjectName(ControlName(1143));
  enable_->setGeometry(FieldRect(0, 200));

  const VlanFormValues initial = VlanFormValuesOf(device);
  for (int field = 0; field < kVlanFieldCount; ++field) {
    // Starts with an empty geometry; a row from the model's list gives it a place further down.
    ids_[field] = AddEdit(kIdControls[field], kIdLength, Input::kDigits, QRect());
    ids_[field]->setText(QString::fromStdString(initial.ids[field]));
    ids_[field]->hide();
  }
  // The model's rows, one under the other below the switch.
  int row = 1;
  // Grid row 0 holds the switch, so a model with two rows puts them at grid rows 1 and 2, tops 50
  // and 84.
  for (const VlanRow& shown : VlanRowsFor(device.ap_type)) {
    const int field = static_cast<int>(shown.field);
    labels_[field] = AddLabel(shown.label, LabelRect(row));
    ids_[field]->setGeometry(FieldRect(row, kFieldWidth));
    ids_[field]->show();
    ++row;
  }
  TranslateWindow(this);

  enable_->setChecked(initial.enabled);
  // Called directly because the connection is made afterwards.
  EnableIds(initial.enabled);
  connect(enable_, &QCheckBox::toggled, this, &CVlanDlg::EnableIds);
  // Comes after EnableIds, so the mode's reason replaces the switch's reason on the edits.
  if (!IsVlanSettable(device.work_mode)) {
    const QString onlyInAp = Tr("The VLAN can be set only in AP mode");
    SetEnabledWithReason(enable_, false, onlyInAp);
    for (QLineEdit* id : ids_) SetEnabledWithReason(id, false, onlyInAp);
  }
}

void CVlanDlg::EnableIds(bool enabled) {
  for (QLineEdit* id : ids_) {
    SetEnabledWithReason(id, enabled, Tr("Tick Enable to set the VLAN IDs"));
  }
}

VlanFormValues CVlanDlg::Values() const {
  VlanFormValues values;
  values.enabled = enable_->isChecked();
  for (int field = 0; field < kVlanFieldCount; ++field) {
    values.ids[field] = ids_[field]->text().toStdString();
  }
  return values;
}

bool CVlanDlg::Save(VlanSave& save) {
  const VlanFormValues values = Values();
  const CheckResult check = CheckVlanSettings(values, device_);
  if (!check.passed) {
    ShowCheckFailure(this, check);
    // The edit is found even when the field's row is not shown, because every field has an edit.
    IdEdit(FieldOfFocus(check.focus))->setFocus();
    return false;
  }
  save = BuildVlanSave(device_, values);
  return true;
}
