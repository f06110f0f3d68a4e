#pragma once
// CDeviceWatch: follows the devices on the segment for as long as it runs and
// tells of every event (found, lost, changed, restarted). It searches at
// once, again 3 seconds later for the devices whose first answer was lost,
// and then every search interval, each search asking every device for its
// full report afresh so that the store holds its current name, channel and
// the rest. It reads the store once a view interval and hands each event of
// the difference to the sink. With a metrics file it writes the devices
// there (util/replaced_file.h, operations/device_metrics.h) at its start,
// after every view that brought an event, and at least once a search
// interval.
//
// The engine must be started and outlive the watch; the store is the one the
// engine writes. Run blocks the calling thread, which is the one that calls
// the sink. A view or a metrics file that cannot be had is logged as a
// warning once while it keeps failing for the same reason, and the watch
// goes on.

#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>

#include "operations/device_events.h"
#include "util/log.h"
#include "util/status.h"

class CDeviceEngine;
class CSqlManagement;

struct DeviceWatchOptions {
  std::chrono::milliseconds searchInterval{std::chrono::seconds(60)};
  std::chrono::milliseconds viewInterval{std::chrono::seconds(1)};
  std::filesystem::path metricsFile;  // empty: none written
};

class CDeviceWatch {
 public:
  using EventSink = std::function<void(const DeviceEvent& event)>;

  CDeviceWatch(CDeviceEngine& engine, CSqlManagement& store, DeviceWatchOptions options,
               EventSink sink);

  // Watches until `stop` is requested. A failure, before anything was
  // searched, when the metrics file cannot be written at the start.
  Status Run(std::stop_token stop);

 private:
  void Search();
  // Reads the store, tells the events and keeps the lost devices; true when
  // there were events.
  bool TakeView();
  void WriteMetrics();

  CDeviceEngine& engine_;
  CSqlManagement& store_;
  DeviceWatchOptions options_;
  EventSink sink_;
  DeviceView view_;
  DeviceView lost_;
  CRepeatedWarning viewWarning_;
  CRepeatedWarning metricsWarning_;
};
