#include "cli/found_devices.h"

#include <string>
#include <unordered_set>

#include "cli/devicectl_resources.h"
#include "model/record_text.h"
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
