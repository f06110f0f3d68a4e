#pragma once
// CStderrLogSink: devicectl's log sink. Warnings go to its standard error as
// "devicectl: warning: ..." lines, a helper program's notes as they are
// (FileServer names itself), and with --verbose the engine's events as
// "devicectl: [seconds since the start] ...", so that retransmissions and
// answers can be followed in time.
//
// Holds a reference to the stream, which must outlive the sink; the log
// calls it one line at a time.

#include <chrono>
#include <ostream>
#include <string_view>

#include "util/log.h"

class CStderrLogSink final : public CLogSink {
 public:
  explicit CStderrLogSink(std::ostream& err);

  void Write(LogLevel level, std::string_view line) override;

 private:
  std::ostream& err_;
  std::chrono::steady_clock::time_point start_;
};
