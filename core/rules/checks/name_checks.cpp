/*
 * Shares one check between the SSID and the device name. It tests for empty first, then applies
 * the rule chosen by the model's strictNames flag. Each failure is a warning with that field's own
 * message and moves the focus to the field.
 */
#include "rules/checks/name_checks.h"

#include "model/device_model.h"
#include "rules/checks/text_rules.h"

namespace {

// One message for each step of CheckName that can fail.
struct NameMessages {
  std::string_view empty;
  std::string_view strictRule;
  std::string_view chineseOrAsciiRule;
};

constexpr NameMessages kSsidMessages = {
    "The ssid can not be empty!",
    "SSID maximum allowed 32 bytes, only support combination of Chinese, lowercase letters, 0-9 "
    "numbers",
    "SSID maximum allowed 32 bytes, only support combination of Chinese, ASCII characters",
};

constexpr NameMessages kDeviceNameMessages = {
    "The device name can not be empty!",
    "Device name maximum allowed 32 bytes, only support combination of Chinese, lowercase "
    "letters, 0-9 numbers",
    "Device name maximum allowed 32 bytes, only support combination of Chinese, ASCII characters",
};

CheckResult CheckName(std::u16string_view name, uint16_t apType, const NameMessages& messages,
                      FormField field) {
  // The empty test runs before the model lookup, so an empty name always gets the empty message.
  if (name.empty()) return CheckResult::Fail(messages.empty, MessageStyle::kWarning, field);
  // The strict rule allows letters, digits, the listed punctuation and CJK characters. The other
  // rule allows ASCII and CJK characters. Both cap the name at 32 UTF-8 bytes.
  if (DeviceModelOf(apType).strictNames) {
    if (!IsStrictName(name)) {
      return CheckResult::Fail(messages.strictRule, MessageStyle::kWarning, field);
    }
  } else if (!IsChineseOrAsciiName(name)) {
    return CheckResult::Fail(messages.chineseOrAsciiRule, MessageStyle::kWarning, field);
  }
  return CheckResult::Pass();
}

}  // namespace

CheckResult CheckSsid(std::u16string_view ssid, uint16_t apType) {
  return CheckName(ssid, apType, kSsidMessages, FormField::kSsid);
}

CheckResult CheckDeviceName(std::u16string_view name, uint16_t apType) {
  return CheckName(name, apType, kDeviceNameMessages, FormField::kDeviceName);
}
