/*
 * Runs the watch loop. It writes an empty exposition first, then searches, and on each
 * view-interval tick makes the due search, takes a view and writes metrics when the view brought
 * events or the interval has passed. view_ holds the last view read; lost_ holds devices lost and
 * not yet found again, which the metrics list as down.
 */
#include "operations/device_watch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/record_text.h"
#include "operations/device_metrics.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "util/replaced_file.h"

namespace {

// As the Status page's search repeats: the devices whose first answer was
// lost answer the second search.
constexpr auto kSecondSearch = std::chrono::seconds(3);

}  // namespace

CDeviceWatch::CDeviceWatch(CDeviceEngine& engine, CSqlManagement& store, DeviceWatchOptions options,
                           EventSink sink)
    : engine_(engine), store_(store), options_(std::move(options)), sink_(std::move(sink)) {}

Status CDeviceWatch::Run(std::stop_token stop) {
  if (!options_.metricsFile.empty()) {
    // A failure here ends Run before any search goes out.
    if (Status written = ReplaceFile(options_.metricsFile, DeviceMetricsText({}, {})); !written) {
      return written;
    }
  }
  CEngineClock& clock = engine_.Clock();
  Search();
  auto nextSearch =
      clock.Now() + std::min<std::chrono::milliseconds>(kSecondSearch, options_.searchInterval);
  auto nextMetrics = clock.Now() + options_.searchInterval;
  // Work happens only on ticks, so a search goes out at the first tick at or after its due time;
  // the next one is counted from that tick.
  while (clock.SleepFor(options_.viewInterval, stop)) {
    const auto now = clock.Now();
    if (now >= nextSearch) {
      Search();
      nextSearch = now + options_.searchInterval;
    }
    // A view is taken on every tick, and the metrics follow when events came or the interval has
    // passed.
    if (TakeView() || now >= nextMetrics) {
      WriteMetrics();
      nextMetrics = now + options_.searchInterval;
    }
  }
  return {};
}

void CDeviceWatch::Search() {
  engine_.RequestFreshReports();
  // A search that could not go out is logged by the engine; the next one
  // may.
  [[maybe_unused]] const bool sent = engine_.SearchDevices();
}

bool CDeviceWatch::TakeView() {
  std::vector<ap_info_stu> devices;
  if (const Status read = store_.QueryDeviceList(1, 1, "", devices); !read) {
    viewWarning_.Log(read, "cannot read the devices");
    return false;
  }
  viewWarning_.Clear();
  DeviceView view;
  // Keyed by MAC text; emplace keeps the first row of a duplicated MAC.
  for (const ap_info_stu& device : devices) view.emplace(TerminatedText(device.mac), device);
  const std::vector<DeviceEvent> events = DiffDeviceViews(view_, view);
  for (const DeviceEvent& event : events) {
    // A lost device is kept as it was last seen, replacing any older entry; finding it again
    // removes it.
    if (event.kind == DeviceEventKind::kLost) lost_[event.mac] = event.device;
    if (event.kind == DeviceEventKind::kFound) lost_.erase(event.mac);
    sink_(event);
  }
  // Replaced only after a good read, so a failed read gives no events and the next diff is against
  // the last good view.
  view_ = std::move(view);
  return !events.empty();
}

void CDeviceWatch::WriteMetrics() {
  if (options_.metricsFile.empty()) return;
  if (const Status written = ReplaceFile(options_.metricsFile, DeviceMetricsText(view_, lost_));
      !written) {
    metricsWarning_.Log(written, "");
    return;
  }
  metricsWarning_.Clear();
}
