/*
 * Builds the texts shown at the end of a restart, an upgrade or an upgrade in waves. Each public
 * function walks its results and collects the devices that did not come through, each with the
 * text key of its reason. It then passes the done and total counts with that list to Summary.
 * Summary translates the headline, fills in its two numbers and appends one line for each left-out
 * device, up to a cap.
 */
#include "operations/command_summary.h"

#include "i18n/fill_numbers.h"
#include "i18n/language.h"
#include "i18n/text_key.h"
#include "model/device_text.h"

namespace {

// The pointer refers into the caller's results vector, so a LeftOut is valid only while that
// vector is alive and unchanged.
struct LeftOut {
  const DeviceTarget* device;
  const char* reasonKey;
};

std::string Summary(const char* headlineKey, std::size_t done, std::size_t total,
                    const std::vector<LeftOut>& leftOut) {
  std::string text = FillNumbers(TranslateText(headlineKey),
                                 {static_cast<long long>(done), static_cast<long long>(total)});
  // Every device line starts with its own newline, so this extra newline leaves one blank line
  // between the headline and the list. It is added only when the list is not empty.
  if (!leftOut.empty()) text += "\n";
  // Each line holds the MAC, then two spaces and the name when there is one, then an em dash and
  // the translated reason. With 18 devices left out, 15 are named and "... and 3 more." follows.
  for (std::size_t i = 0; i < leftOut.size() && i < kMaxNamedDevices; ++i) {
    const DeviceTarget& device = *leftOut[i].device;
    text += "\n" + device.mac;
    if (!device.name.empty()) text += "  " + device.name;
    text += " \u2014 " + TranslateText(leftOut[i].reasonKey);
  }
  if (leftOut.size() > kMaxNamedDevices) {
    text += "\n" + FillNumbers(TranslateText(TextKey("... and %d more.")),
                               {static_cast<long long>(leftOut.size() - kMaxNamedDevices)});
  }
  return text;
}

// RestartSummaryText never passes kBack, and kNotBack falls through the switch, so both end at
// "not back yet".
const char* RestartReason(RestartOutcome outcome) {
  switch (outcome) {
    case RestartOutcome::kNoAnswer:
      return TextKey("did not answer");
    case RestartOutcome::kRefused:
      return TextKey("refused the command");
    case RestartOutcome::kNotBack:
    case RestartOutcome::kBack:
      break;
  }
  return TextKey("not back yet");
}

}  // namespace

std::string RestartSummaryText(const std::vector<RestartResult>& results) {
  std::vector<LeftOut> leftOut;
  for (const RestartResult& result : results) {
    if (result.outcome != RestartOutcome::kBack) {
      leftOut.push_back({&result.device, RestartReason(result.outcome)});
    }
  }
  // The done count is the result count minus the devices left out. Three results with one
  // kNoAnswer give "2 of 3 devices came back."
  return Summary(TextKey("%d of %d devices came back."), results.size() - leftOut.size(),
                 results.size(), leftOut);
}

std::string UpgradeSummaryText(const UpgradeProgress& progress) {
  std::vector<LeftOut> leftOut;
  std::size_t due = 0;
  for (const UpgradeDeviceState& state : progress.devices) {
    // A device that was never commanded counts neither as due nor as left out, so the total covers
    // only the devices the run was due to.
    if (!state.commanded) continue;
    ++due;
    if (state.succeeded) continue;
    // The reason is chosen in order. A command that did not go out comes first, then a reported
    // upgrade-fail status; anything else means the device never reported the end of its upgrade.
    const char* reason = !state.sent ? TextKey("the upgrade command did not go out")
                         : state.status == kStatusUpgradeFail
                             ? TextKey("the upgrade failed")
                             : TextKey("did not report the end of its upgrade");
    leftOut.push_back({&state.device, reason});
  }
  return Summary(TextKey("%d of %d devices were upgraded."), due - leftOut.size(), due, leftOut);
}

std::string WaveUpgradeSummaryText(const WaveUpgradeReport& report) {
  std::vector<LeftOut> leftOut;
  for (const WaveDeviceOutcome& device : report.devices) {
    const char* reason = nullptr;
    switch (device.result) {
      case WaveDeviceResult::kUpgraded:
        // continue moves the loop to the next device, so upgraded devices are neither collected
        // nor given a reason.
        continue;
      case WaveDeviceResult::kNotBack:
        reason = TextKey("did not come back after its upgrade");
        break;
      case WaveDeviceResult::kFailed:
        reason = TextKey("the upgrade failed");
        break;
      case WaveDeviceResult::kNoEnd:
        reason = TextKey("did not report the end of its upgrade");
        break;
      case WaveDeviceResult::kNotSent:
        reason = TextKey("the upgrade command did not go out");
        break;
      case WaveDeviceResult::kNotReached:
        reason = TextKey("not reached: an earlier wave did not go through");
        break;
    }
    leftOut.push_back({&device.device, reason});
  }
  // The total counts every device of every wave, so devices of waves that never started count
  // against the done number.
  return Summary(TextKey("%d of %d devices were upgraded."), report.devices.size() - leftOut.size(),
                 report.devices.size(), leftOut);
}
