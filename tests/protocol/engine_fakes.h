/*
 * A transport, a clock and an adapter source that the engine is built over, plus builders for
 * device datagrams in their wire layout. The transport stamps each recorded send with the time of
 * the manual clock it shares with the engine, so a test can check when something went out as well
 * as what. Datagrams a test hands to Deliver wait in one queue per socket until the engine's
 * receive thread takes them in Receive, and Shutdown wakes every such thread with a return of 0.
 * Every builder goes through DeviceDatagram, which writes the model into header bytes 2 and 3
 * after encoding. Announcement and Report write fixed offsets with chosen values, while
 * AnnouncementOf and ReportOf copy them from a stored device record.
 */
#pragma once
// Test doubles for the device engine: a transport that records every datagram
// sent and delivers made-up ones, a manual clock, a made-up adapter list, and
// builders for the devices' datagrams.

#include <arpa/inet.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "model/ap_info_stu.h"
#include "model/device_text.h"
#include "model/host_nics_info.h"
#include "protocol/adapter_source.h"
#include "protocol/datagram.h"
#include "protocol/datagram_transport.h"
#include "protocol/engine_clock.h"

inline sockaddr_in Address(const std::string& ip, uint16_t port = 9788) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
  return address;
}

struct SentDatagram {
  bool search = false;  // from the search socket; else from an adapter address
  std::string address;  // destination of a search, local address of a device send
  std::vector<uint8_t> bytes;
  CEngineClock::Duration at{};
  // Decodes the header on every call; nothing is cached.
  DatagramHeader Header() const { return DecodeHeader(bytes); }
  std::string Mac() const { return MacText(Header().mac.data()); }
  std::vector<uint8_t> Payload() const {
    // The min keeps a datagram shorter than the header from producing a begin past its end, so it
    // yields an empty payload.
    return {bytes.begin() + std::min(bytes.size(), kDatagramHeaderSize), bytes.end()};
  }
};

// Time moves only when the test says so. Sleepers wake when it passes their
// deadline; WaitForSleepers tells when the timed threads have finished their
// passes and sleep again.
class CManualClock final : public CEngineClock {
 public:
  Duration Now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  // Registers its deadline so WaitForSleepers can count it, and notifies so a waiter sees the new
  // sleeper. It wakes when Advance reaches the deadline or when stop is requested, and returns
  // false in the second case. A period of 0 returns at once. The iterator is erased rather than
  // the value because equal deadlines from other threads share the multiset.
  bool SleepFor(Duration period, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    const Duration deadline = now_ + period;
    auto mine = deadlines_.insert(deadline);
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return now_ >= deadline; });
    deadlines_.erase(mine);
    changed_.notify_all();
    return !stop.stop_requested();
  }
  void Advance(Duration by) {
    std::lock_guard lock(mutex_);
    now_ += by;
    changed_.notify_all();
  }
  // True once `count` threads sleep towards a time still ahead.
  bool WaitForSleepers(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    // Counts only deadlines strictly after now_, e.g. now 3000 and deadlines {3000, 4000, 5000}
    // give 2. A thread whose deadline has passed but which has not yet woken is therefore not
    // counted until it sleeps again. Returns false on timeout.
    return changed_.wait_for(lock, timeout, [&] {
      return static_cast<std::size_t>(
                 std::distance(deadlines_.upper_bound(now_), deadlines_.end())) >= count;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  Duration now_{0};
  // One entry per thread currently inside SleepFor.
  std::multiset<Duration> deadlines_;
};

class CFakeTransport final : public CDatagramTransport {
 public:
  // Without a clock every send is stamped with time zero.
  explicit CFakeTransport(std::shared_ptr<CEngineClock> clock = nullptr)
      : clock_(std::move(clock)) {}

  Status Open() override {
    std::lock_guard lock(mutex_);
    // Reopening after Shutdown clears the shut flag, so receives block again.
    shut_ = false;
    if (open_result_) return {};
    return Status::Failure("cannot open the device ports (the test's fake transport)");
  }
  void Shutdown() override {
    std::lock_guard lock(mutex_);
    shut_ = true;
    arrived_.notify_all();
  }
  void Close() override {}
  long Receive(EngineSocket socket, std::span<uint8_t> buffer, sockaddr_in& sender) override {
    std::unique_lock lock(mutex_);
    auto& queue = inbox_[socket];
    // The queue is created on first use. Shutdown wins even over queued datagrams and returns 0.
    arrived_.wait(lock, [&] { return shut_ || !queue.empty(); });
    if (shut_) return 0;
    auto [bytes, from] = std::move(queue.front());
    queue.pop_front();
    // At most the buffer's size is copied, but the full length is returned, e.g. 1200 bytes into a
    // 1024-byte buffer copy 1024 and return 1200.
    const std::size_t copied = std::min(bytes.size(), buffer.size());
    std::memcpy(buffer.data(), bytes.data(), copied);
    sender = from;
    return static_cast<long>(bytes.size());
  }
  Status SendSearch(const std::string& destinationIp, std::span<const uint8_t> datagram) override {
    return Record(true, destinationIp, datagram);
  }
  Status SendFromAdapter(const std::string& localIp, std::span<const uint8_t> datagram) override {
    return Record(false, localIp, datagram);
  }

  // Hands a datagram to the engine's receive thread for `socket`.
  void Deliver(EngineSocket socket, std::vector<uint8_t> bytes, const sockaddr_in& from) {
    std::lock_guard lock(mutex_);
    inbox_[socket].emplace_back(std::move(bytes), from);
    arrived_.notify_all();
  }
  // Open fails, with `portsInUse` held elsewhere, until AllowOpen.
  void FailOpen(std::vector<uint16_t> portsInUse = {}) {
    std::lock_guard lock(mutex_);
    open_result_ = false;
    ports_in_use_ = std::move(portsInUse);
  }
  void AllowOpen() {
    std::lock_guard lock(mutex_);
    open_result_ = true;
    ports_in_use_.clear();
  }
  std::vector<uint16_t> PortsInUse() const override {
    std::lock_guard lock(mutex_);
    return ports_in_use_;
  }
  // While set, sends are neither recorded nor passed to the hook, and they return a failure.
  void FailSends(bool fail) {
    std::lock_guard lock(mutex_);
    fail_sends_ = fail;
  }
  // Called with each datagram sent, on the sending thread, before the send
  // returns: a device that answers at once.
  void OnSend(std::function<void(const SentDatagram&)> hook) {
    std::lock_guard lock(mutex_);
    on_send_ = std::move(hook);
  }
  // Returns a copy, so the caller can iterate while engine threads keep sending.
  std::vector<SentDatagram> Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  std::vector<SentDatagram> SentOfType(uint16_t type) const {
    std::vector<SentDatagram> matching;
    for (const SentDatagram& datagram : Sent()) {
      if (datagram.Header().type == type) matching.push_back(datagram);
    }
    return matching;
  }
  void ClearSent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }

 private:
  Status Record(bool search, const std::string& address, std::span<const uint8_t> datagram) {
    // The hook is copied under the lock and called after releasing it, so a hook that delivers or
    // sends again can take the mutex without deadlock.
    const CEngineClock::Duration at = clock_ ? clock_->Now() : CEngineClock::Duration{};
    std::function<void(const SentDatagram&)> hook;
    SentDatagram sent{search, address, {datagram.begin(), datagram.end()}, at};
    {
      std::lock_guard lock(mutex_);
      if (fail_sends_)
        return Status::Failure("cannot send to " + address + ": the test fails sends");
      sent_.push_back(sent);
      hook = on_send_;
    }
    if (hook) hook(sent);
    return {};
  }

  std::shared_ptr<CEngineClock> clock_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  // One FIFO per socket of datagrams and their senders, filled by Deliver and drained by Receive.
  std::map<EngineSocket, std::deque<std::pair<std::vector<uint8_t>, sockaddr_in>>> inbox_;
  std::vector<SentDatagram> sent_;
  bool shut_ = false;
  bool open_result_ = true;
  std::vector<uint16_t> ports_in_use_;
  bool fail_sends_ = false;
  std::function<void(const SentDatagram&)> on_send_;
};

// Made-up adapters; the test changes them between refreshes.
class CFakeAdapterSource final : public CAdapterSource {
 public:
  struct Adapter {
    std::string name;
    std::vector<std::pair<std::string, std::string>> addresses;  // ip, mask
    // 0 marks an adapter record as not valid.
    uint8_t valid = 1;
    std::string description{};
    MacBytes hardware_address{};
  };
  explicit CFakeAdapterSource(std::vector<Adapter> adapters = {})
      : adapters_(std::move(adapters)) {}

  void Set(std::vector<Adapter> adapters) {
    std::lock_guard lock(mutex_);
    adapters_ = std::move(adapters);
  }
  std::vector<HostNicsInfo> Read() override {
    std::lock_guard lock(mutex_);
    std::vector<HostNicsInfo> records;
    // After Unload every Read is empty, and nothing here loads it again.
    if (!loaded_) return records;
    for (const Adapter& adapter : adapters_) {
      HostNicsInfo& record = records.emplace_back();
      std::memset(&record, 0, sizeof record);
      record.valid = adapter.valid;
      std::strncpy(record.adapter_name, adapter.name.c_str(), sizeof record.adapter_name - 1);
      std::strncpy(record.description, adapter.description.c_str(), sizeof record.description - 1);
      std::memcpy(record.hardware_address, adapter.hardware_address.data(),
                  adapter.hardware_address.size());
      for (const auto& [ip, mask] : adapter.addresses) {
        HostNicAddress& address = record.addresses[record.address_count++];
        std::strncpy(address.ip, ip.c_str(), sizeof address.ip - 1);
        std::strncpy(address.mask, mask.c_str(), sizeof address.mask - 1);
      }
    }
    return records;
  }
  bool IsLoaded() const override {
    std::lock_guard lock(mutex_);
    return loaded_;
  }
  void Unload() override {
    std::lock_guard lock(mutex_);
    loaded_ = false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Adapter> adapters_;
  bool loaded_ = true;
};

// Device datagrams.
inline std::vector<uint8_t> DeviceDatagram(uint16_t type, const std::string& mac,
                                           std::vector<uint8_t> payload, uint16_t model = 0) {
  std::vector<uint8_t> bytes(kDatagramHeaderSize + payload.size());
  EncodeDatagram(payload, mac, type, false, bytes);
  bytes[2] = static_cast<uint8_t>(model);
  bytes[3] = static_cast<uint8_t>(model >> 8);
  return bytes;
}

// Each text area is 32 bytes with a length byte after it, e.g. "roof" at 40 fills 40..43 and sets
// payload[72] to 4. A text longer than 32 is cut to 32 bytes, but the length byte is taken from
// the full size.
inline void PutText(std::vector<uint8_t>& payload, std::size_t at, const std::string& text) {
  std::memcpy(payload.data() + at, text.data(), std::min<std::size_t>(text.size(), 32));
  payload[at + 32] = static_cast<uint8_t>(text.size());
}

// Little-endian, e.g. 100 gives 64 00 00 00.
inline void PutU32(std::vector<uint8_t>& payload, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) payload[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

struct AnnouncementFields {
  std::string version = "V2.1.0";
  uint8_t work_mode = 1;
  uint32_t up_time = 100;
  std::string name = "roof";
  std::string ssid = "link";
  uint8_t channel = 36;
};

inline std::vector<uint8_t> Announcement(const std::string& mac, uint16_t model = 1,
                                         const AnnouncementFields& fields = {},
                                         std::size_t length = 109) {
  // The payload is built with at least 109 bytes so every field write fits, then resized to
  // length. A shorter length cuts fields off: 50 keeps the version, the work mode, the up time and
  // the first 10 bytes of the name. A longer length pads with zeros.
  std::vector<uint8_t> payload(std::max<std::size_t>(length, 109));
  PutText(payload, 0, fields.version);
  payload[33] = fields.work_mode;
  PutU32(payload, 36, fields.up_time);
  PutText(payload, 40, fields.name);
  PutText(payload, 73, fields.ssid);
  payload[106] = fields.channel;
  // Bytes 107 and 108, which AnnouncementOf fills from bridge_transparent and tdmaEn.
  payload[107] = 1;
  payload[108] = 1;
  payload.resize(length);
  return DeviceDatagram(kMsgDiscover, mac, payload, model);
}

// A full report naming `ip` as the device's address.
inline std::vector<uint8_t> Report(const std::string& mac, const std::string& ip,
                                   uint16_t model = 1, const std::string& name = "roof",
                                   uint32_t upTime = 200) {
  // 756 payload bytes. The version is always "V2.1.0", and byte 742 holds bridge_transparent, as
  // ReportWith in the command-answer tests overwrites it.
  std::vector<uint8_t> payload(756);
  const IpBytes address = ParseIpText(ip);
  payload[8] = 1;  // ip_mode
  std::memcpy(payload.data() + 9, address.data(), 4);
  const IpBytes mask = ParseIpText("255.255.255.0");
  std::memcpy(payload.data() + 13, mask.data(), 4);
  PutU32(payload, 4, upTime);
  PutText(payload, 30, name);
  PutText(payload, 63, "V2.1.0");
  PutText(payload, 131, "link");
  payload[106] = 149;  // channel
  payload[742] = 1;
  return DeviceDatagram(kMsgDeviceInfo, mac, payload, model);
}

// A 40-byte payload with the version "V2.1.1" and the up time at 36. The model is 0.
inline std::vector<uint8_t> Keepalive(const std::string& mac, uint32_t upTime) {
  std::vector<uint8_t> payload(40);
  PutText(payload, 0, "V2.1.1");
  PutU32(payload, 36, upTime);
  return DeviceDatagram(kMsgKeepalive, mac, payload);
}

// The announcement and the full report of the device a Device record
// describes, as the device sends them.
inline std::vector<uint8_t> AnnouncementOf(const ap_info_stu& device) {
  // 112 bytes, three more than Announcement's minimum. It also carries mode_btn_status at 34.
  std::vector<uint8_t> payload(112);
  // Each text area travels with its length byte after it, as in the record.
  const auto putArea = [&payload](std::size_t at, const char(&area)[32], uint8_t length) {
    std::memcpy(payload.data() + at, area, sizeof area);
    payload[at + sizeof area] = length;
  };
  putArea(0, device.version, device.version_len);
  payload[33] = device.work_mode;
  payload[34] = device.mode_btn_status;
  PutU32(payload, 36, device.up_time);
  putArea(40, device.ap_name, device.ap_name_len);
  putArea(73, device.ssid, device.ssid_len);
  payload[106] = device.channel;
  payload[107] = device.bridge_transparent;
  payload[108] = device.tdmaEn;
  return DeviceDatagram(kMsgDiscover, device.mac, payload, device.ap_type);
}

inline std::vector<uint8_t> ReportOf(const ap_info_stu& device) {
  // The report payload is the record's own bytes from kReportPayloadOffset up to
  // kDeviceRecordSize. This relies on the in-memory layout of ap_info_stu matching the wire.
  const auto* record = reinterpret_cast<const uint8_t*>(&device);
  return DeviceDatagram(kMsgDeviceInfo, device.mac,
                        {record + kReportPayloadOffset, record + kDeviceRecordSize},
                        device.ap_type);
}
