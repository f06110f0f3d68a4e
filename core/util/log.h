#pragma once
// The program's one log. Code that goes on after a failure hands the reason
// here, and so does the device engine as it works; the front end decides
// where the lines go: devicectl to its standard error, the window to a
// size-capped file in the user's state folder (CLogFile). Without a sink the
// lines are dropped.
//
// Levels:
//   kWarning  a failure the program went on after: a store write, a socket,
//             a file, a helper program that ended too soon.
//   kNote     what a helper program reports as it works (FileServer's line
//             per transfer).
//   kEvent    the engine's events: searches, devices found and lost,
//             commands sent, answered, retried and given up. Many; made and
//             passed on only while the sink asks for them (LogEventsWanted).
//
// A line is one line: control characters in it (a device's name, a helper's
// output) reach the sink escaped, "\n" as \n and ESC as \e.
//
// Thread safety: every function may be called from any thread. The sink is
// called under the log's lock, one line at a time, and must not log itself.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "util/status.h"

enum class LogLevel { kWarning, kNote, kEvent };

class CLogSink {
 public:
  virtual ~CLogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Makes `sink` the log's sink (null: none), passing it events when `events`
// is set; returns the sink it replaces.
std::shared_ptr<CLogSink> SetLogSink(std::shared_ptr<CLogSink> sink, bool events = false);

// Passes events to the sink installed (when there is one), or stops.
void WantLogEvents(bool events);

// Installs a sink for its own lifetime and puts the one before it back.
class CLogSinkScope {
 public:
  explicit CLogSinkScope(std::shared_ptr<CLogSink> sink, bool events = false);
  ~CLogSinkScope();
  CLogSinkScope(const CLogSinkScope&) = delete;
  CLogSinkScope& operator=(const CLogSinkScope&) = delete;

 private:
  std::shared_ptr<CLogSink> previous_;
  bool previousEvents_;
};

void LogWarning(std::string_view line);
// "context: reason" of a failure; nothing for success.
void LogWarning(const Status& status, std::string_view context = {});
void LogNote(std::string_view line);
// Whether an event would be kept: test it before making an event's line.
bool LogEventsWanted();
void LogEvent(std::string_view line);

// `text` with its control characters escaped as the log writes them.
std::string EscapedLogText(std::string_view text);

// A failure that may come many times a second (a store that keeps failing, a
// network that is down) is logged once for each reason, until Clear says the
// work succeeded again. Callable from any thread.
class CRepeatedWarning {
 public:
  // Logs "context: reason" unless this reason was the last one logged.
  void Log(const Status& failure, std::string_view context);
  void Clear();

 private:
  std::mutex mutex_;
  std::string last_;
};
