/*
 * Turns the per-device outcomes of a wave upgrade into the closing report: a text table with a row
 * per outcome, or a JSON array built by PrintJsonArray with an object per outcome. WaveResultText
 * gives the wording for the table's Result column and WaveResultKey the fixed key for JSON. Both
 * switch on the same result enumeration, and a device counts as reached unless its result is
 * kNotReached.
 */
#include "cli/upgrade_summary.h"

#include "cli/device_json.h"
#include "cli/json_array.h"
#include "cli/text_table.h"
#include "model/device_text.h"

// Only kNoEnd reads lastStatus, showing the status the device was left in when its time ran out.
std::string WaveResultText(const WaveDeviceOutcome& device) {
  switch (device.result) {
    case WaveDeviceResult::kUpgraded:
      return StatusText(kStatusUpgradeSuccess);
    case WaveDeviceResult::kNotBack:
      return StatusText(kStatusUpgradeSuccess) + ", not seen back";
    case WaveDeviceResult::kFailed:
      return StatusText(kStatusUpgradeFail);
    case WaveDeviceResult::kNoEnd:
      return "ended as " + StatusText(device.lastStatus);
    case WaveDeviceResult::kNotSent:
      return "not sent";
    case WaveDeviceResult::kNotReached:
      break;
  }
  // kNotReached breaks out of the switch, so it and any value outside the listed enumerators both
  // end here.
  return "not reached";
}

std::string WaveResultKey(WaveDeviceResult result) {
  switch (result) {
    case WaveDeviceResult::kUpgraded:
      return "upgraded";
    case WaveDeviceResult::kNotBack:
      return "not_back";
    case WaveDeviceResult::kFailed:
      return "failed";
    case WaveDeviceResult::kNoEnd:
      return "no_end";
    case WaveDeviceResult::kNotSent:
      return "not_sent";
    case WaveDeviceResult::kNotReached:
      break;
  }
  return "not_reached";
}

void PrintUpgradeSummary(const std::vector<WaveDeviceOutcome>& devices, std::ostream& out) {
  CTextTable table({"MAC", "Name", "Wave", "Before", "After", "Result", "Time"});
  for (const WaveDeviceOutcome& device : devices) {
    const bool reached = device.result != WaveDeviceResult::kNotReached;
    // The wave is stored counting from 0 and shown counting from 1. Empty versions show as "-",
    // and the time is shown only for a reached device.
    table.AddRow({device.device.mac, device.device.name, std::to_string(device.wave + 1),
                  device.versionBefore.empty() ? "-" : device.versionBefore,
                  device.versionAfter.empty() ? "-" : device.versionAfter, WaveResultText(device),
                  reached ? std::to_string(device.time.count()) + " s" : "-"});
  }
  table.Print(out);
}

void PrintUpgradeSummaryJson(const std::vector<WaveDeviceOutcome>& devices, std::ostream& out) {
  PrintJsonArray(
      devices,
      [](const WaveDeviceOutcome& device) {
        // Unlike the table, the JSON keeps empty versions as empty strings, gives an empty status
        // for a device not reached, and writes seconds for every device.
        return "{\"mac\":" + JsonString(device.device.mac) +
               ",\"name\":" + JsonString(device.device.name) +
               ",\"model\":" + JsonString(ModelText(device.device.model)) +
               ",\"wave\":" + std::to_string(device.wave + 1) +
               ",\"version_before\":" + JsonString(device.versionBefore) +
               ",\"version_after\":" + JsonString(device.versionAfter) +
               ",\"result\":" + JsonString(WaveResultKey(device.result)) + ",\"status\":" +
               JsonString(device.result == WaveDeviceResult::kNotReached
                              ? std::string()
                              : StatusText(device.lastStatus)) +
               ",\"seconds\":" + std::to_string(device.time.count()) + "}";
      },
      out);
}
