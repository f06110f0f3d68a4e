#pragma once
// The worker thread slot of one kind of command (rename, IP, a switch, a
// restart, an upgrade...). Starting a new worker asks the one still running
// to stop and joins it first, so at most one runs per slot and no thread is
// ever killed; the destructor does the same for the last one. A worker
// receives the stop token of its thread and ends early when it is requested.
//
// Start, Stop and Wait are called from the owner's thread (for pages, the
// user-interface thread); the workers run on their own.
//
// What makes a worker's call-backs safe: the slot is a member of the object
// that its workers post their results to, declared after every other member.
// Members are destroyed in reverse order, so the slot's destructor stops and
// joins the worker first, while everything the worker may still touch (the
// object, its timers, its engine reference) is alive; a result posted to the
// object after that is dropped with the object's queued events.

#include <functional>
#include <stop_token>
#include <thread>

class CSenderSlot {
 public:
  using Work = std::function<void(std::stop_token)>;

  CSenderSlot() = default;
  ~CSenderSlot() { Stop(); }
  CSenderSlot(const CSenderSlot&) = delete;
  CSenderSlot& operator=(const CSenderSlot&) = delete;

  void Start(Work work) {
    Stop();
    worker_ = std::jthread(std::move(work));
  }
  // Asks the last worker to stop and joins it.
  void Stop() {
    worker_.request_stop();
    Wait();
  }
  // Joins the last worker without asking it to stop.
  void Wait() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::jthread worker_;
};
