/*
 * Holds one process-wide sink behind a mutex and passes each line to it escaped. An atomic flag
 * lets callers skip building event lines. SetLogSink and WantLogEvents change the sink and the
 * flag under the same lock, and CLogSinkScope saves and restores both. CRepeatedWarning filters
 * repeated reasons before LogWarning.
 */
#include "util/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// Function-local statics are built on first use, so the lock and the sink exist whenever a log
// function is first called.
std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<CLogSink>& Sink() {
  static std::shared_ptr<CLogSink> sink;
  return sink;
}

std::atomic<bool> eventsWanted{false};

void Write(LogLevel level, std::string_view line) {
  // Escaping happens before the lock is taken, so the lock is held only for the sink call.
  const std::string escaped = EscapedLogText(line);
  std::lock_guard guard(SinkLock());
  if (Sink() != nullptr) Sink()->Write(level, escaped);
}

}  // namespace

std::shared_ptr<CLogSink> SetLogSink(std::shared_ptr<CLogSink> sink, bool events) {
  std::lock_guard guard(SinkLock());
  // The flag stays false while no sink is installed, so callers don't build events that would be
  // dropped.
  eventsWanted = events && sink != nullptr;
  // The swap leaves the old sink in `sink`, which is returned.
  std::swap(Sink(), sink);
  return sink;
}

void WantLogEvents(bool events) {
  std::lock_guard guard(SinkLock());
  eventsWanted = events && Sink() != nullptr;
}

CLogSinkScope::CLogSinkScope(std::shared_ptr<CLogSink> sink, bool events)
    : previousEvents_(LogEventsWanted()) {
  previous_ = SetLogSink(std::move(sink), events);
}

CLogSinkScope::~CLogSinkScope() { SetLogSink(std::move(previous_), previousEvents_); }

void LogWarning(std::string_view line) { Write(LogLevel::kWarning, line); }

void LogWarning(const Status& status, std::string_view context) {
  if (status.ok()) return;
  if (context.empty()) {
    Write(LogLevel::kWarning, status.reason());
  } else {
    Write(LogLevel::kWarning, std::string(context) + ": " + status.reason());
  }
}

void LogNote(std::string_view line) { Write(LogLevel::kNote, line); }

// The relaxed load is only a hint for skipping work; Write still checks for a sink under the lock.
bool LogEventsWanted() { return eventsWanted.load(std::memory_order_relaxed); }

void LogEvent(std::string_view line) {
  if (LogEventsWanted()) Write(LogLevel::kEvent, line);
}

void CRepeatedWarning::Log(const Status& failure, std::string_view context) {
  if (failure.ok()) return;
  {
    std::lock_guard guard(mutex_);
    // Only reasons are compared, so A, B, A logs all three while A, A logs once. LogWarning runs
    // after the lock is released.
    if (failure.reason() == last_) return;
    last_ = failure.reason();
  }
  LogWarning(failure, context);
}

void CRepeatedWarning::Clear() {
  std::lock_guard guard(mutex_);
  last_.clear();
}

std::string EscapedLogText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\x1b':
        escaped += "\\e";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char hex[5];
          // For example, byte 0x07 becomes "\x07". The five-byte buffer fits these four characters
          // and the NUL. Bytes from 0x80 up pass through unchanged, keeping UTF-8 intact.
          std::snprintf(hex, sizeof hex, "\\x%02x", byte);
          escaped += hex;
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}
