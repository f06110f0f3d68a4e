#pragma once
// Full reports (device_info, port 9788): an accepted report updates the
// device's online entry and gives the Device record to store.

#include <optional>
#include <span>

#include "model/ap_info_stu.h"
#include "protocol/datagram.h"
#include "protocol/online_list.h"
#include "protocol/receive_queue.h"

// The Device record of a report: MAC text, the header's model, status 0 and
// the payload (at most 756 bytes) from offset 24, with the name, SSID and
// bridge SSID converted to the local code page.
ap_info_stu BuildDeviceRecord(const DatagramHeader& header, std::span<const uint8_t> payload);

struct ReportedDevice {
  ap_info_stu record;
  bool returned = false;  // the fresh report of a device back from a restart
};

// The record to store, or nothing when the report is ignored: its device has
// no entry, or another reported device holds the address it names.
// `keepsStatus`: the report was asked for right after a command's answer.
std::optional<ReportedDevice> HandleReport(COnlineList& online, const QueueRecord& record,
                                           bool keepsStatus);
