#pragma once
// The engine fixture with the devices the operations are tried on, and a
// worker thread that runs one operation while the test moves the clock.

#include <functional>
#include <string>
#include <thread>

#include "model/device_target.h"
#include "tests/protocol/engine_fixture.h"

class OperationFixture : public EngineFixture {
 public:
  // A stored, reported device of `model` at `ip`.
  DeviceTarget Device(const std::string& mac, const std::string& ip, uint16_t model = 1) {
    Feed(EngineSocket::kAnnounce, Announcement(mac, model), ip);
    Feed(EngineSocket::kReply, ::Report(mac, ip, model), ip);
    return {ip, mac, model};
  }

  // Runs `work` on a worker thread, as a page's sender slot does.
  void RunOnWorker(std::function<void(std::stop_token)> work) {
    worker = std::jthread(std::move(work));
  }
  // Waits until the worker sleeps on the clock again, then moves it on.
  void Advance(int ms) {
    ASSERT_TRUE(clock->WaitForSleepers(1));
    clock->Advance(std::chrono::milliseconds(ms));
  }
  // The worker has done everything due so far and sleeps again.
  void Settle() { ASSERT_TRUE(clock->WaitForSleepers(1)); }
  void Join() { worker.join(); }

  // The MAC texts of the datagrams of `type` sent so far, with their times.
  std::vector<std::pair<std::string, long>> SentTo(uint16_t type) const {
    std::vector<std::pair<std::string, long>> sent;
    for (const SentDatagram& datagram : transport->SentOfType(type)) {
      sent.emplace_back(datagram.Mac(), datagram.at.count());
    }
    return sent;
  }

  std::jthread worker;
};
