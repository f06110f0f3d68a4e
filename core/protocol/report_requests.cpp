/*
 * Want either admits a device into asked_, with the time its request went out, or parks it in
 * waiting_ with a place in order_, and later in heardAgain_. Done frees a place, and ReleaseLocked
 * fills free places from heardAgain_ before order_. AskedAfter reads the times kept in asked_.
 */
#include "protocol/report_requests.h"

CReportRequests::CReportRequests(std::size_t window) : window_(window) {}

bool CReportRequests::Want(const DeviceAddress& device, CEngineClock::Duration now) {
  std::lock_guard lock(mutex_);
  // Asked already and announcing again: asked again, as any announcement of
  // a device not yet reported is answered.
  if (auto asked = asked_.find(device.mac); asked != asked_.end()) {
    // The send time moves to now, so AskedAfter skips this fresh request at the next
    // retransmission beat.
    asked->second = now;
    return true;
  }
  if (auto found = waiting_.find(device.mac); found != waiting_.end()) {
    // Keeps the latest address, which the release later hands out.
    found->second.ip = device.ip;
    if (!found->second.heardAgain) {
      found->second.heardAgain = true;
      // Queued once in heardAgain_. Its place in order_ stays and is skipped later.
      heardAgain_.push_back(device.mac);
    }
    return false;
  }
  // With a window of 2, A and B are asked at once and a third device waits.
  if (asked_.size() < window_) {
    asked_.emplace(device.mac, now);
    return true;
  }
  waiting_.emplace(device.mac, WaitingDevice{device.ip});
  order_.push_back(device.mac);
  return false;
}

std::vector<DeviceAddress> CReportRequests::Done(const std::string& mac,
                                                 CEngineClock::Duration now) {
  std::lock_guard lock(mutex_);
  // An unknown MAC erases nothing, but the release still runs.
  asked_.erase(mac);
  return ReleaseLocked(now);
}

bool CReportRequests::AskedAfter(const std::string& mac, CEngineClock::Duration since) const {
  std::lock_guard lock(mutex_);
  const auto asked = asked_.find(mac);
  return asked != asked_.end() && asked->second > since;
}

std::vector<DeviceAddress> CReportRequests::ReleaseLocked(CEngineClock::Duration now) {
  std::vector<DeviceAddress> released;
  // With a window of 1, A is asked, C then D wait, and D announces again. Done(A) releases D
  // first, and C comes at the next Done.
  while (asked_.size() < window_ && (!heardAgain_.empty() || !order_.empty())) {
    std::deque<std::string>& queue = heardAgain_.empty() ? order_ : heardAgain_;
    const std::string mac = std::move(queue.front());
    queue.pop_front();
    const auto found = waiting_.find(mac);
    // A MAC already released through its other queue place.
    if (found == waiting_.end()) continue;
    released.push_back({found->second.ip, mac});
    asked_.emplace(mac, now);
    waiting_.erase(found);
  }
  return released;
}

void CReportRequests::DropWaiting() {
  std::lock_guard lock(mutex_);
  heardAgain_.clear();
  order_.clear();
  waiting_.clear();
}

void CReportRequests::Clear() {
  std::lock_guard lock(mutex_);
  asked_.clear();
  heardAgain_.clear();
  order_.clear();
  waiting_.clear();
}

std::size_t CReportRequests::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}
