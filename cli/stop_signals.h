#pragma once
// CStopSignals: SIGTERM, SIGINT and SIGHUP become a stop request, so that
// devicectl ends as it ends normally: the command winds up, the engine stops
// (release to every online device), the store closes and deletes its
// database. A second signal ends the program at once.
//
// Construct it first in main, before any other thread starts: it blocks the
// three signals for every thread and waits for them on a thread of its own.

#include <stop_token>
#include <thread>

class CStopSignals {
 public:
  CStopSignals();
  ~CStopSignals();
  CStopSignals(const CStopSignals&) = delete;
  CStopSignals& operator=(const CStopSignals&) = delete;

  std::stop_token token() const { return requested_.get_token(); }

 private:
  std::stop_source requested_;
  std::jthread watcher_;
};
