/*
 * Maps a device record to the IP tab's texts, checks them, and turns accepted texts into the IP
 * block and name to send. Texts arrive as UTF-8 and are converted to UTF-16 before every check or
 * parse. The save compares the new block and name with the record to set the changed flags.
 */
#include "rules/management/ip_tab_settings.h"

#include "model/device_text.h"
#include "model/record_text.h"
#include "rules/checks/address_rules.h"
#include "rules/checks/ip_checks.h"
#include "rules/checks/name_checks.h"
#include "rules/checks/utf16_text.h"

namespace {

constexpr uint8_t kStaticAddressing = 1;

// A text that does not parse, such as a blank control, becomes value-initialized bytes, that is
// 0.0.0.0.
IpBytes Address(const std::string& text) {
  return ParseAddressText(Utf8ToUtf16(text)).value_or(IpBytes{});
}

}  // namespace

IpTabValues IpTabValuesOf(const ap_info_stu& device) {
  return {IpText(device.ip),         IpText(device.ip_mask),
          IpText(device.ip_gateway), IpText(device.ip_dns1),
          IpText(device.ip_dns2),    AreaText(device.ap_name, device.ap_name_len)};
}

CheckResult CheckIpTab(const IpTabValues& values, const ap_info_stu& device,
                       std::span<const std::string> storedIps) {
  const std::u16string ip = Utf8ToUtf16(values.ip);
  const std::u16string mask = Utf8ToUtf16(values.mask);
  const std::u16string gateway = Utf8ToUtf16(values.gateway);
  const std::u16string primaryDns = Utf8ToUtf16(values.primaryDns);
  const std::u16string secondaryDns = Utf8ToUtf16(values.secondaryDns);
  if (CheckResult check = CheckIpSettings({ip, mask, gateway, primaryDns, secondaryDns});
      !check.passed) {
    return check;
  }
  // The device's current address is copied out of the record so the change check can tell a kept
  // address from a new one.
  IpBytes current{};
  std::copy(std::begin(device.ip), std::end(device.ip), current.begin());
  if (CheckResult check = CheckAddressChange(ip, current, storedIps); !check.passed) return check;
  return CheckDeviceName(Utf8ToUtf16(values.name), device.ap_type);
}

IpTabSave BuildIpTabSave(const ap_info_stu& device, const IpTabValues& values) {
  IpBlock current = IpBlockOf(device);
  current.ip_mode = kStaticAddressing;
  IpTabSave save;
  save.ip = current;
  save.ip.ip = Address(values.ip);
  save.ip.mask = Address(values.mask);
  save.ip.gateway = Address(values.gateway);
  save.ip.dns1 = Address(values.primaryDns);
  save.ip.dns2 = Address(values.secondaryDns);
  // Any address that differs, including a blank one replacing a set address, marks the block
  // changed.
  save.ipChanged = save.ip != current;
  save.name = values.name;
  save.nameChanged = values.name != AreaText(device.ap_name, device.ap_name_len);
  return save;
}
