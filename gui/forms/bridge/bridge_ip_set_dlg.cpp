/*
 * Lays out a column of labelled IP address controls, one per kFieldSpecs entry, and fills them
 * from a device record. On Next, their texts become a checked IP block. fields_ is indexed by the
 * Field enum, so kFieldSpecs, Fill and Next all rely on the order kIp, kMask, kGateway,
 * kPrimaryDns, kSecondaryDns. Next reads each control as UTF-16 text and hands the five texts to
 * CheckBridgeIp. Only after that check passes does BridgeIpBlock turn them into the block.
 */
#include "forms/bridge/bridge_ip_set_dlg.h"

#include "controls/t_ip_address_ctrl.h"
#include "controls/t_static.h"
#include "forms/check_message.h"
#include "forms/config_form_dlg.h"
#include "model/device_text.h"
#include "rules/bridge/bridge_settings.h"
#include "translation/window_translation.h"

namespace {
constexpr int kRowTop = 64;
constexpr int kRowPitch = 36;
constexpr int kRowHeight = 24;

struct FieldSpec {
  int id;
  const char* labelKey;
};
// The entries are in Field enum order because the constructor's loop uses the row index both as
// the Field and as the index into this table, for kFields (5) rows.
constexpr FieldSpec kFieldSpecs[] = {{1041, TextKey("IP_Address")},
                                     {1042, TextKey("Sub_Network")},
                                     {1043, TextKey("Gate_Way")},
                                     {1044, TextKey("Major_Dns")},
                                     {1045, TextKey("Dns")}};

QString AddressText(const uint8_t address[4]) { return QString::fromStdString(IpText(address)); }
}  // namespace

CBridgeIPSetDlg::CBridgeIPSetDlg(const CApplicationApp& app, QSize size, QWidget* parent)
    : CChildFormDlg(app, size, parent),
      topTip_(
          MakeFormLabel(app, this, 1124, TextKey("Toptip"), QRect(20, 10, size.width() - 40, 44))) {
  setObjectName(QStringLiteral("CBridgeIPSetDlg"));
  topTip_->setWordWrap(true);
  for (int field = 0; field < kFields; ++field) {
    // Rows step 36 pixels down from 64, so the last field (index 4) sits at 64 + 4 * 36 = 208.
    const int top = kRowTop + field * kRowPitch;
    AddLabel(kFieldSpecs[field].labelKey, QRect(20, top, 150, kRowHeight));
    fields_[field] = new CTIpAddressCtrl(this);
    fields_[field]->setObjectName(ControlName(kFieldSpecs[field].id));
    fields_[field]->setGeometry(180, top, 180, kRowHeight);
  }
  TranslateWindow(this);
}

void CBridgeIPSetDlg::Fill(const ap_info_stu& device) {
  fields_[kIp]->SetText(AddressText(device.ip));
  fields_[kMask]->SetText(AddressText(device.ip_mask));
  fields_[kGateway]->SetText(AddressText(device.ip_gateway));
  fields_[kPrimaryDns]->SetText(AddressText(device.ip_dns1));
  fields_[kSecondaryDns]->SetText(AddressText(device.ip_dns2));
}

bool CBridgeIPSetDlg::Next(const IpBytes& currentIp, std::span<const std::string> storedIps,
                           IpBlock& block) {
  std::array<std::u16string, kFields> texts;
  for (int field = 0; field < kFields; ++field) {
    texts[field] = fields_[field]->Text().toStdU16String();
  }
  const IpSettingsTexts settings{texts[kIp], texts[kMask], texts[kGateway], texts[kPrimaryDns],
                                 texts[kSecondaryDns]};
  // block is assigned only after the check passes, so on failure the caller's block is left as it
  // was.
  const CheckResult check = CheckBridgeIp(settings, currentIp, storedIps);
  if (!check.passed) {
    ShowCheckFailure(this, check);
    return false;
  }
  block = BridgeIpBlock(settings);
  return true;
}
