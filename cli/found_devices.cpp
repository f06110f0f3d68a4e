#include "cli/found_devices.h"

#include <ostream>
#include <string>
#include <unordered_set>

#include "cli/command_session.h"
#include "cli/devicectl_resources.h"
#include "model/record_text.h"
#include "operations/reach_hints.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"

Result<std::vector<ap_info_stu>> FoundDevices(CDevicectlResources& resources) {
  // The engine may still store a report: the announced devices are copied
  // first, so a device stored in between is listed once, as stored.
  const std::vector<ap_info_stu> announced = resources.engine().CopyAnnounced();
  // Every stored row in one query, ordered by address: the engine may still
  // be adding rows, and one query is one consistent view.
  std::vector<ap_info_stu> devices;
  if (Status read = resources.store().QueryDeviceList(1, 1, "", devices); !read) return read;
  std::unordered_set<std::string> stored;
  for (const ap_info_stu& device : devices) stored.insert(TerminatedText(device.mac));
  for (const ap_info_stu& device : announced) {
    if (!stored.contains(TerminatedText(device.mac))) devices.push_back(device);
  }
  return devices;
}

std::optional<std::vector<ap_info_stu>> SearchSegment(const CommandCall& call,
                                                      std::chrono::seconds limit) {
  if (!call.resources.Open(call.err)) return std::nullopt;
  CCommandSession session(call.resources.engine(), call.resources.store(), call.out, call.err,
                          call.stop);
  if (!session.Start()) return std::nullopt;
  session.Search(limit, [] { return false; });
  Result<std::vector<ap_info_stu>> read = FoundDevices(call.resources);
  if (!read) {
    call.err << "devicectl: cannot read the devices found: " << read.reason() << "\n";
    return std::nullopt;
  }
  // An interrupted search is no proof that nothing answers.
  if (read->empty() && !call.stop.stop_requested()) {
    PrintHint(NoDeviceAnsweredText(call.resources.engine().RefreshAdapters()), call.err);
  }
  return std::move(*read);
}

void PrintHint(const std::vector<std::string>& sentences, std::ostream& err) {
  err << "devicectl:";
  for (const std::string& sentence : sentences) err << " " << sentence;
  err << "\n";
}
