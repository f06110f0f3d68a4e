/*
 * Runs the IP forms' rule chains over the controls' raw texts and reports the first failing rule
 * as a plain message. It also checks whether an address clashes with other known devices. The
 * settings and range chains share one order: the address, the mask, the gateway, the address equal
 * to the gateway, the gateway subnet, then both DNS servers. The range chain inserts its
 * last-address rules after the gateway equality test.
 */
#include "rules/checks/ip_checks.h"

#include <optional>

#include "i18n/text_key.h"
#include "rules/checks/address_rules.h"
#include "rules/checks/utf16_text.h"

namespace {

constexpr std::string_view kInvalidIp = "The ip address is invalid!";
constexpr std::string_view kInvalidMask = "The subnet mask is invalid!";
constexpr std::string_view kInvalidGateway = "The gateway address is invalid!";
constexpr std::string_view kIpIsGateway = "The ip address and gateway address cannot be the same!";
constexpr std::string_view kOtherSubnet =
    "Ip address and gateway address is not in the same subnet!";
constexpr std::string_view kInvalidPrimaryDns = "The primary DNS Server is invalid!";
constexpr std::string_view kInvalidSecondaryDns = "The secondary DNS Server is invalid!";
constexpr std::string_view kAddressInUse = "The ip address is already in use, please respecify!";
// The range's last address has messages of its own, so that the user knows
// which of the two addresses to correct.
constexpr std::string_view kInvalidLastIp = TextKey("The last ip address is invalid!");
constexpr std::string_view kLastIpNotAboveFirst =
    TextKey("The last ip address must be higher than the first ip address!");
constexpr std::string_view kLastIpIsGateway =
    TextKey("The last ip address and gateway address cannot be the same!");
constexpr std::string_view kLastIpOtherSubnet =
    TextKey("The last ip address and gateway address are not in the same subnet!");

// This fails without moving the focus; only FailOnLastIp moves it, to the last address.
CheckResult Fail(std::string_view key) { return CheckResult::Fail(key, MessageStyle::kPlain); }
CheckResult FailOnLastIp(std::string_view key) {
  return CheckResult::Fail(key, MessageStyle::kPlain, FormField::kLastIp);
}

// Compared as addresses, so that "10.0.0.1" and "10.0.0.01" are the same. Only
// called on texts that already passed the address rules.
bool IsSameAddress(std::u16string_view a, std::u16string_view b) {
  const std::optional<IpBytes> first = ParseAddressText(a);
  const std::optional<IpBytes> second = ParseAddressText(b);
  // A text that does not parse is never equal to another.
  return first && second && *first == *second;
}

bool IsOutsideGatewaySubnet(std::u16string_view ip, std::u16string_view gateway,
                            std::u16string_view mask) {
  return !IsBlankAddress(gateway) && !IsSameSubnet(ip, gateway, mask);
}

CheckResult CheckDnsServers(std::u16string_view primary, std::u16string_view secondary) {
  // Both servers may be blank. The primary is tested first, so its message wins when both are
  // wrong.
  if (!IsValidHostAddress(primary, true)) return Fail(kInvalidPrimaryDns);
  if (!IsValidHostAddress(secondary, true)) return Fail(kInvalidSecondaryDns);
  return CheckResult::Pass();
}

}  // namespace

CheckResult CheckIpSettings(const IpSettingsTexts& texts) {
  // The device address must not be blank, though the gateway may be.
  if (!IsValidHostAddress(texts.ip, false)) return Fail(kInvalidIp);
  if (!IsValidSubnetMask(texts.mask)) return Fail(kInvalidMask);
  if (!IsValidHostAddress(texts.gateway, true)) return Fail(kInvalidGateway);
  if (IsSameAddress(texts.ip, texts.gateway)) return Fail(kIpIsGateway);
  if (IsOutsideGatewaySubnet(texts.ip, texts.gateway, texts.mask)) return Fail(kOtherSubnet);
  return CheckDnsServers(texts.primaryDns, texts.secondaryDns);
}

CheckResult CheckIpRange(const IpRangeTexts& texts, std::size_t deviceCount) {
  // Zero devices and one device both take the single-address path.
  const bool isRange = deviceCount >= 2;
  if (!IsValidHostAddress(texts.firstIp, false)) return Fail(kInvalidIp);
  if (!IsValidSubnetMask(texts.mask)) return Fail(kInvalidMask);
  if (!IsValidHostAddress(texts.gateway, true)) return Fail(kInvalidGateway);
  if (IsSameAddress(texts.firstIp, texts.gateway)) return Fail(kIpIsGateway);
  if (isRange) {
    if (!IsValidHostAddress(texts.lastIp, false)) return FailOnLastIp(kInvalidLastIp);
    if (AddressNumber(*ParseAddressText(texts.firstIp)) >=
        AddressNumber(*ParseAddressText(texts.lastIp))) {
      return FailOnLastIp(kLastIpNotAboveFirst);
    }
    if (IsSameAddress(texts.lastIp, texts.gateway)) return FailOnLastIp(kLastIpIsGateway);
  }
  // The first address's subnet is tested only after the last-address rules, so a last-address
  // error is reported ahead of it.
  if (IsOutsideGatewaySubnet(texts.firstIp, texts.gateway, texts.mask)) return Fail(kOtherSubnet);
  if (isRange && IsOutsideGatewaySubnet(texts.lastIp, texts.gateway, texts.mask)) {
    return FailOnLastIp(kLastIpOtherSubnet);
  }
  return CheckDnsServers(texts.primaryDns, texts.secondaryDns);
}

CheckResult CheckAddressChange(std::u16string_view newIp, const IpBytes& currentIp,
                               std::span<const std::string> storedIps) {
  const std::optional<IpBytes> parsed = ParseAddressText(newIp);
  // An unchanged address passes without a lookup, even though the store holds it as this device's
  // own.
  if (parsed && *parsed == currentIp) return CheckResult::Pass();
  // The store keeps addresses in their canonical text form.
  const std::u16string canonical =
      parsed ? Utf8ToUtf16(IpText(parsed->data())) : std::u16string(newIp);
  if (IsAddressInUse(canonical, storedIps)) return Fail(kAddressInUse);
  return CheckResult::Pass();
}

CheckResult CheckAddressFree(const IpBytes& ip, const AddressesInUse& inUse) {
  // Index 0 is the single selected device, so its own address in inUse.own[0] is not counted as
  // another device's.
  if (inUse.HeldByOther(ip, 0)) return Fail(kAddressInUse);
  return CheckResult::Pass();
}
