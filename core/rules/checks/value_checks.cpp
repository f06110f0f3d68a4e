/*
 * Checks power, VLAN IDs and the reboot schedule by reading each field's leading decimal value and
 * comparing it with a closed range. A failure is a warning result whose message key, focus field
 * and fill data tell the caller what to show.
 */
#include "rules/checks/value_checks.h"

#include <algorithm>

#include "i18n/text_key.h"
#include "rules/checks/text_rules.h"

namespace {

constexpr int kMinVlanId = 1;
constexpr int kMaxVlanId = 4094;

CheckResult Warn(std::string_view key, FormField focus = FormField::kNone) {
  return CheckResult::Fail(key, MessageStyle::kWarning, focus);
}

// An empty text is refused here because its leading value would read as 0 and pass the hour and
// minute ranges; "12ab" reads as 12.
bool IsWithin(std::u16string_view text, int minimum, int maximum) {
  if (text.empty()) return false;
  const int value = LeadingDecimalValue(text);
  return value >= minimum && value <= maximum;
}

}  // namespace

CheckResult CheckPower(std::u16string_view power, int powerMin, int powerMax) {
  if (IsWithin(power, powerMin, powerMax)) return CheckResult::Pass();
  CheckResult result = Warn(TextKey("Power value range:%d-%d"), FormField::kPower);
  result.fill = MessageFill::kRange;
  result.rangeMin = powerMin;
  result.rangeMax = powerMax;
  return result;
}

CheckResult CheckVlanId(std::u16string_view vlanId, std::string_view labelKey, FormField field) {
  if (IsWithin(vlanId, kMinVlanId, kMaxVlanId)) return CheckResult::Pass();
  CheckResult result = Warn(TextKey("range:1-4094"), field);
  result.fill = MessageFill::kFieldLabel;
  result.labelKey = labelKey;
  return result;
}

CheckResult CheckRebootTime(bool enabled, std::u16string_view hour, std::u16string_view minute,
                            const RebootDays& days) {
  if (!enabled) return CheckResult::Pass();
  // Order matters: blank fields first, then out-of-range values (hour 24 or minute 60 fail), then
  // the day boxes, so only the first problem is reported.
  if (hour.empty() || minute.empty()) return Warn(TextKey("The time can not be empty!"));
  // The edits take digits only; a sign typed into the command-line tool is no time either.
  if (!IsWithin(hour, 0, 23) || !IsWithin(minute, 0, 59))
    return Warn(TextKey("The time is error!"));
  if (std::none_of(days.begin(), days.end(), [](bool day) { return day; })) {
    return Warn(TextKey("Please selectting the day that you want to reboot!"));
  }
  return CheckResult::Pass();
}
