/*
 * Lays out the IP tab's five address rows and a name row on the shared tab layout grid, then fills
 * them from the device record's IP tab values. Values reads the widgets back as text. Save reads
 * the stored addresses through the callable only at that moment and checks the values against the
 * tab's own device copy and those addresses. On success it builds the save block from the same
 * copy and values.
 */
#include "forms/management/ip_set_dlg.h"

#include <QLineEdit>

#include "controls/t_ip_address_ctrl.h"
#include "forms/check_message.h"
#include "forms/config_form_dlg.h"
#include "forms/management/tab_layout.h"
#include "translation/window_translation.h"

using namespace tab_layout;

namespace {
constexpr int kFieldWidth = 180;

struct AddressRow {
  int id;
  const char* label;
};
// Indexed by the Address enum and sized by it, so the order must match kIp through kSecondaryDns.
constexpr AddressRow kAddressRows[CIPSetDlg::kAddresses] = {
    {1041, TextKey("IP_Address")}, {1042, TextKey("Sub_Network")}, {1043, TextKey("Gate_Way")},
    {1044, TextKey("Major_Dns")},  {1045, TextKey("Dns")},
};
// The name takes the row after the last address, row 5.
constexpr int kNameRow = CIPSetDlg::kAddresses;
}  // namespace

CIPSetDlg::CIPSetDlg(const CApplicationApp& app, const ap_info_stu& device, StoredIps storedIps,
                     QWidget* parent)
    : CChildFormDlg(app, QSize(kWidth, kHeight), parent),
      device_(device),
      storedIps_(std::move(storedIps)),
      name_(AddEdit(1009, kNameLength, Input::kAnyText, FieldRect(kNameRow, kFieldWidth))) {
  setObjectName(QStringLiteral("CIPSetDlg"));
  for (int row = 0; row < kAddresses; ++row) {
    AddLabel(kAddressRows[row].label, LabelRect(row));
    addresses_[row] = new CTIpAddressCtrl(this);
    addresses_[row]->setObjectName(ControlName(kAddressRows[row].id));
    addresses_[row]->setGeometry(FieldRect(row, kFieldWidth));
  }
  AddLabel(TextKey("Wireless_location"), LabelRect(kNameRow));
  TranslateWindow(this);

  const IpTabValues initial = IpTabValuesOf(device);
  // Points into `initial` in the Address enum's order, so row i gets the matching text.
  const std::string* texts[kAddresses] = {&initial.ip, &initial.mask, &initial.gateway,
                                          &initial.primaryDns, &initial.secondaryDns};
  for (int row = 0; row < kAddresses; ++row) {
    addresses_[row]->SetText(QString::fromStdString(*texts[row]));
  }
  name_->setText(QString::fromStdString(initial.name));
}

IpTabValues CIPSetDlg::Values() const {
  const auto text = [this](Address address) { return addresses_[address]->Text().toStdString(); };
  return {text(kIp),         text(kMask),         text(kGateway),
          text(kPrimaryDns), text(kSecondaryDns), name_->text().toStdString()};
}

bool CIPSetDlg::Save(IpTabSave& save) {
  const IpTabValues values = Values();
  // Read at save time, not at construction; with no callable the in-use list is empty.
  const std::vector<std::string> storedIps = storedIps_ ? storedIps_() : std::vector<std::string>();
  const CheckResult check = CheckIpTab(values, device_, storedIps);
  if (!check.passed) {
    ShowCheckFailure(this, check);
    // Only a failure of the name moves the focus.
    if (check.focus == FormField::kDeviceName) name_->setFocus();
    return false;
  }
  // `save` is written only when the check passes; on failure the caller's block is left as it was.
  save = BuildIpTabSave(device_, values);
  return true;
}
