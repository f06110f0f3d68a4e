/*
 * Formats one line per call, with a prefix chosen by its level, and writes the whole line to the
 * stored stream in a single flush. Event lines carry the steady-clock seconds since the sink was
 * constructed.
 */
#include "cli/stderr_log_sink.h"

#include <cstdio>
#include <string>

CStderrLogSink::CStderrLogSink(std::ostream& err)
    : err_(err), start_(std::chrono::steady_clock::now()) {}

void CStderrLogSink::Write(LogLevel level, std::string_view line) {
  std::string text;
  switch (level) {
    case LogLevel::kWarning:
      text = "devicectl: warning: ";
      break;
    case LogLevel::kNote:
      break;
    case LogLevel::kEvent: {
      // The time is printed with three decimals, so an event 2.5 s after the start shows as
      // "[2.500] ".
      const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start_;
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "[%.3f] ", since.count());
      text = std::string("devicectl: ") + seconds;
      break;
    }
  }
  text.append(line);
  text += '\n';
  // One write for the whole line, so that lines of several threads never mix.
  err_ << text << std::flush;
}
