#pragma once
// A log sink for tests: keeps every line it is given, with its level, and
// is installed for the lifetime of a CLogSinkScope the test makes.

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/log.h"

class CRecordingLogSink final : public CLogSink {
 public:
  void Write(LogLevel level, std::string_view line) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(level, line);
  }
  std::vector<std::string> Lines(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const auto& [at, line] : lines_) {
      if (at == level) lines.push_back(line);
    }
    return lines;
  }
  // Whether a line of `level` holds `text`.
  bool Has(LogLevel level, std::string_view text) const {
    const std::vector<std::string> lines = Lines(level);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
};
