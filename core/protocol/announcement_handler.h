#pragma once
// Announcements (discover from a device, port 9785): the device enters or
// refreshes the online list and gets an answer.

#include <optional>
#include <string>

#include "protocol/online_list.h"
#include "protocol/receive_queue.h"

// The bytes of an announcement the handler reads: the header and 112 bytes of
// payload. The receive queue keeps no more.
inline constexpr std::size_t kAnnouncementBytesRead = kDatagramHeaderSize + 112;

struct AnnouncementAnswer {
  DeviceAddress device;
  // A new device, or one announcing from another address than its report
  // gave, is asked for its full report after the discover answer.
  bool request_report = false;
};

// Applies one queued announcement to the list. No answer for an all-zero MAC
// or a new device that the full list cannot take.
std::optional<AnnouncementAnswer> HandleAnnouncement(COnlineList& online,
                                                     const QueueRecord& record);
