/*
 * Blocks SIGTERM, SIGINT and SIGHUP in the constructing thread, which threads started later
 * inherit, and collects them on a watcher thread with sigtimedwait. The first signal requests a
 * stop on the shared stop source. A later one exits at once with status 128 plus the signal
 * number.
 */
#include "cli/stop_signals.h"

#include <signal.h>

#include <cstdlib>

namespace {

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

CStopSignals::CStopSignals() {
  const sigset_t set = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher_ = std::jthread([set, requested = requested_](std::stop_token own) mutable {
    // Short waits, so that the watcher notices its own end.
    const timespec step{0, 100'000'000};
    while (!own.stop_requested()) {
      const int signal = sigtimedwait(&set, nullptr, &step);
      if (signal <= 0) continue;
      if (requested.stop_requested()) std::_Exit(128 + signal);
      requested.request_stop();
    }
  });
}

CStopSignals::~CStopSignals() = default;
