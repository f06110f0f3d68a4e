/*
 * Converts between the device's reboot schedule (switch, day bits, minutes after midnight) and the
 * tab's texts and boxes, checks them through the shared reboot-time check, and builds the schedule
 * to save.
 */
#include "rules/management/reboot_schedule_settings.h"

#include "rules/checks/text_rules.h"
#include "rules/checks/utf16_text.h"
#include "rules/checks/value_checks.h"

namespace {
constexpr int kMinutesPerHour = 60;
}  // namespace

uint8_t DayBit(int day) { return static_cast<uint8_t>(0x02 << day); }

RebootScheduleValues RebootScheduleValuesOf(const RebootSchedule& current) {
  RebootScheduleValues values;
  values.enabled = current.enabled != 0;
  // For example 605 minutes shows as hour "10" and minute "5".
  values.hour = std::to_string(current.minutes / kMinutesPerHour);
  values.minute = std::to_string(current.minutes % kMinutesPerHour);
  for (int day = 0; day < kWeekDays; ++day) values.days[day] = (current.days & DayBit(day)) != 0;
  // Everyday is ticked only when all seven day bits are set.
  values.everyday = (current.days & kEveryDayBits) == kEveryDayBits;
  return values;
}

CheckResult CheckRebootSchedule(const RebootScheduleValues& values) {
  RebootDays boxes{};
  for (int day = 0; day < kWeekDays; ++day) boxes[day] = values.days[day];
  boxes[kWeekDays] = values.everyday;
  return CheckRebootTime(values.enabled, Utf8ToUtf16(values.hour), Utf8ToUtf16(values.minute),
                         boxes);
}

RebootScheduleSave BuildRebootScheduleSave(const RebootSchedule& current,
                                           const RebootScheduleValues& values) {
  RebootScheduleSave save;
  save.schedule = current;
  save.schedule.enabled = values.enabled ? 1 : 0;
  if (values.enabled) {
    uint8_t days = values.everyday ? kEveryDayBits : 0;
    for (int day = 0; day < kWeekDays; ++day) {
      if (values.days[day]) days |= DayBit(day);
    }
    save.schedule.days = days;
    // "7" and "30" give 7 * 60 + 30 = 450; the check keeps the hour within 0-23 and the minute
    // within 0-59, so the sum fits.
    save.schedule.minutes =
        static_cast<uint16_t>(LeadingDecimalValue(Utf8ToUtf16(values.hour)) * kMinutesPerHour +
                              LeadingDecimalValue(Utf8ToUtf16(values.minute)));
  }
  save.changed = save.schedule != current;
  return save;
}
