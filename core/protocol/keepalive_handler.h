#pragma once
// Keepalives (port 9787): a listed device stays online and its stored up time
// follows; it gets a keepalive back.

#include <optional>
#include <string>

#include "protocol/online_list.h"
#include "protocol/receive_queue.h"

// The bytes of a keepalive the handler reads: the header, the version area
// and the up time. The receive queue keeps no more.
inline constexpr std::size_t kKeepaliveBytesRead = kDatagramHeaderSize + 40;

struct KeepaliveAnswer {
  DeviceAddress device;  // the sender's address and the header's MAC
  uint32_t up_time = 0;
  // The device is back from a restart: ask for its full report.
  bool request_report = false;
};

// Nothing for a device without an entry. `now` is the engine's time.
std::optional<KeepaliveAnswer> HandleKeepalive(COnlineList& online, const QueueRecord& record,
                                               CEngineClock::Duration now);
