/*
 * One survey run clears the stored results and sends the request once without retransmission. It
 * then checks the engine's scan flag every 100 ms until the flag is set, the limit passes or a
 * stop is requested. Finally it reads whatever results were stored.
 */
#include "operations/site_survey.h"

#include <algorithm>

#include "protocol/datagram.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"

namespace {
// How often the scan flag is looked at.
constexpr std::chrono::milliseconds kPollStep{100};
}  // namespace

SiteSurveyResult RunSiteSurvey(CDeviceEngine& engine, CSqlManagement& store,
                               const DeviceTarget& device, const SiteSurveyOptions& options,
                               std::stop_token stop) {
  SiteSurveyResult result;
  result.stored = store.ClearScanResults();
  result.sent = engine.SendToDevice(device.ip, kMsgSiteSurvey, {}, device.mac, false);
  if (!result.sent) return result;
  CEngineClock& clock = engine.Clock();
  const CEngineClock::Duration end = clock.Now() + options.limit;
  while (!engine.ScanComplete() && clock.Now() < end) {
    // The last sleep is cut to the time left, so the wait stops at the limit; a false return from
    // SleepFor ends the wait at once.
    if (!clock.SleepFor(std::min(kPollStep, end - clock.Now()), stop)) break;
  }
  result.complete = engine.ScanComplete();
  Status read = store.GetScanResults(options.sortKey, options.ascending ? 1 : 0, result.entries);
  // A failed clear stays the reported status and is not replaced by the read's result.
  if (result.stored) result.stored = std::move(read);
  return result;
}
