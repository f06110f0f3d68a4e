#pragma once
// The reboot schedule tab of the management dialog as plain values: the
// enable box, hour and minute, the seven day boxes and Everyday; its check;
// and the save that builds the four-byte schedule with its changed flag. The
// Qt tab binds its controls to these; devicectl configure fills them from
// its options.
//
// Pure functions over plain values; any thread.

#include <array>
#include <cstdint>
#include <string>

#include "model/command_payloads.h"
#include "rules/checks/check_result.h"

// Monday (0) to Sunday (6).
inline constexpr int kWeekDays = 7;
// The day's bit in restart_type: Monday 0x02 to Sunday 0x80. Bit 0x01 is no
// day; the tab never sets it.
uint8_t DayBit(int day);
inline constexpr uint8_t kEveryDayBits = 0xfe;

struct RebootScheduleValues {
  bool enabled = false;
  std::string hour;    // digits as typed
  std::string minute;  // digits as typed
  std::array<bool, kWeekDays> days{};
  // Ticks every day box; the tab keeps them ticked and greyed while it is.
  bool everyday = false;

  bool operator==(const RebootScheduleValues&) const = default;
};

RebootScheduleValues RebootScheduleValuesOf(const RebootSchedule& current);

// The reboot time check; a disabled schedule passes.
CheckResult CheckRebootSchedule(const RebootScheduleValues& values);

struct RebootScheduleSave {
  RebootSchedule schedule;
  bool changed = false;
};

// Enabled: the ticked days and the time as minutes after midnight. Disabled:
// only the switch goes off; days and time stay as the device has them. Run
// the check first.
RebootScheduleSave BuildRebootScheduleSave(const RebootSchedule& current,
                                           const RebootScheduleValues& values);
