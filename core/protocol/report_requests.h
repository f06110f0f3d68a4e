#pragma once
// CReportRequests: paces the requests for full reports that announcements
// call for. At most `window` of them wait for their report at once; the
// devices past that wait here, in the order they announced themselves, and
// are asked as reports come in or requests run out of retries.
//
// Without a bound, a search of tens of thousands of devices asks them all
// within the second their announcements take; their reports then queue up
// behind the store for longer than the retransmission interval, every
// request still unanswered is sent again, and each device answers twice or
// three times, which the store has to take as well. A window the store works
// off in a fraction of a second keeps every request answered before it is
// resent, and the reply queue short. Below the window nothing waits.
//
// Thread safety: every member takes the object's lock; it never calls out.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/device_entry.h"

// Some tenths of a second of the store's work, and fewer reports than the
// reply socket's buffer holds.
inline constexpr std::size_t kDefaultReportWindow = 4096;

class CReportRequests {
 public:
  explicit CReportRequests(std::size_t window = kDefaultReportWindow);

  // A device's report is wanted. True: ask for it now. False: it waits (one
  // place per device, at the address it last announced from).
  bool Want(const DeviceAddress& device);
  // The request to `mac` ended: its report came, it ran out of retries or it
  // could not be sent. Returns the waiting devices to ask now.
  std::vector<DeviceAddress> Done(const std::string& mac);
  // Forgets the waiting devices (the online list dropped them); requests
  // already sent keep their places until they end.
  void DropWaiting();
  void Clear();

  std::size_t Waiting() const;

 private:
  std::vector<DeviceAddress> ReleaseLocked();

  mutable std::mutex mutex_;
  std::size_t window_;
  std::unordered_set<std::string> asked_;                 // MACs whose request is out
  std::deque<std::string> order_;                         // waiting MACs, oldest first
  std::unordered_map<std::string, std::string> waiting_;  // MAC -> IP text
};
