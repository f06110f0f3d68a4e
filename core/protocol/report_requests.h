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
#include <vector>

#include "protocol/device_entry.h"
#include "protocol/engine_clock.h"

// Some tenths of a second of the store's work, and fewer reports than the
// reply socket's buffer holds.
inline constexpr std::size_t kDefaultReportWindow = 4096;

class CReportRequests {
 public:
  explicit CReportRequests(std::size_t window = kDefaultReportWindow);

  // A device's report is wanted at `now`. True: ask for it now. False: it
  // waits (one place per device, at the address it last announced from). A
  // device that announces itself again while it waits moves ahead of those
  // heard from once: a flood of made-up MACs announces each of them once,
  // and must not keep the real devices waiting behind it.
  bool Want(const DeviceAddress& device, CEngineClock::Duration now);
  // The request to `mac` ended: its report came, it ran out of retries or it
  // could not be sent. Returns the waiting devices to ask now.
  std::vector<DeviceAddress> Done(const std::string& mac, CEngineClock::Duration now);
  // Whether the request to `mac` went out after `since`. The retransmission
  // pass, which comes at a fixed beat, skips such a request: while the window
  // is full every request in it has just been sent, and resending them all
  // at each beat would have every device answer twice.
  bool AskedAfter(const std::string& mac, CEngineClock::Duration since) const;
  // Forgets the waiting devices (the online list dropped them); requests
  // already sent keep their places until they end.
  void DropWaiting();
  void Clear();

  std::size_t Waiting() const;

 private:
  std::vector<DeviceAddress> ReleaseLocked(CEngineClock::Duration now);

  mutable std::mutex mutex_;
  std::size_t window_;
  // MACs whose request is out, with the time it went out.
  std::unordered_map<std::string, CEngineClock::Duration> asked_;
  struct WaitingDevice {
    std::string ip;
    bool heardAgain = false;
  };
  // Waiting MACs, oldest first: those heard from again, then the others. A
  // MAC may stand in both; it is asked at the first and skipped at the other.
  std::deque<std::string> heardAgain_;
  std::deque<std::string> order_;
  std::unordered_map<std::string, WaitingDevice> waiting_;
};
