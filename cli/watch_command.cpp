// devicectl watch: the events on the segment as they happen, one line each,
// and optionally the devices as metrics for a monitoring system.

#include <chrono>
#include <csignal>
#include <iostream>
#include <stop_token>

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "cli/devicectl_resources.h"
#include "cli/watch_event_text.h"
#include "operations/device_watch.h"

namespace {

constexpr int kDefaultSearchSeconds = 60;

// Checks the arguments, opens the resources and starts a session before any watching. Bad
// arguments give the usage exit code, and resources or a session that cannot start give the
// failure code. The watch then runs until a stop request or lost output ends it.
int RunWatch(const CommandCall& call) {
  if (!NoPositional(call.arguments, call.err)) return kExitUsage;
  int seconds = kDefaultSearchSeconds;
  // The interval is bounded to 1 through 86400 seconds, one day; when ReadNumber fails, the
  // command ends with the usage exit code.
  if (!ReadNumber(call.arguments, "--seconds", 1, 86400, seconds, call.err)) return kExitUsage;
  const std::string metricsFile = call.arguments.Value("--prometheus");
  // Value gives an empty text both when the option is absent and when it was given empty, so
  // contains tells them apart: absent means no metrics file, given empty is a usage error.
  if (call.arguments.values.contains("--prometheus") && metricsFile.empty()) {
    call.err << "devicectl: --prometheus needs a file name\n";
    return kExitUsage;
  }
  if (!call.resources.Open(call.err)) return kExitFailure;
  CCommandSession session(call.resources.engine(), call.resources.store(), call.out, call.err,
                          call.stop);
  if (!session.Start()) return kExitFailure;

  const bool json = call.arguments.Has("--json");
  DeviceWatchOptions options;
  options.searchInterval = std::chrono::seconds(seconds);
  options.metricsFile = metricsFile;
  // A reader that goes away (devicectl watch | head) ends the watch at its
  // next line as a signal does, the devices released, rather than SIGPIPE
  // killing the program without.
  std::signal(SIGPIPE, SIG_IGN);
  // ended is the one stop the watch obeys. The callback copies a stop requested on call.stop into
  // it, including one already requested when the callback is built, and the event handler requests
  // it itself when output is lost.
  std::stop_source ended;
  const std::stop_callback forward(call.stop, [&] { ended.request_stop(); });
  bool outputLost = false;
  CDeviceWatch watch(
      call.resources.engine(), call.resources.store(), options, [&](const DeviceEvent& event) {
        // Once the output is lost, later events are dropped rather than written again.
        if (outputLost) return;
        const std::string time = Iso8601Time(std::chrono::system_clock::now());
        // Flushed line by line: a pipe to a log shipper sees each event
        // when it happens.
        call.out << (json ? EventJsonLine(event, time) : EventTextLine(event, time)) << std::endl;
        // With SIGPIPE ignored, a write to a closed pipe leaves the stream in a failed state
        // instead of ending the process, and this check turns that into a stop.
        if (!call.out) {
          outputLost = true;
          ended.request_stop();
        }
      });
  // A failed Run is reported before the lost output, so its reason is the one shown when both
  // happen.
  if (const Status watched = watch.Run(ended.get_token()); !watched) {
    call.err << "devicectl: " << watched.reason() << "\n";
    return kExitFailure;
  }
  if (outputLost) {
    call.err << "devicectl: the standard output was closed; watch ended\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

// The command's entry: name, synopsis, one-line summary, full help text, the options taking a
// value, the switch, and finally the handler RunWatch.
const DevicectlCommand kWatchCommand = {
    "watch",
    "watch [--seconds N] [--json] [--prometheus F]",
    "print device events as they happen",
    "Usage: devicectl watch [--seconds N] [--json] [--prometheus FILE]\n"
    "Keeps watching the local network: searches at once, 3 seconds later and\n"
    "then every N seconds (default 60), and prints one line per event, starting\n"
    "with the time (ISO 8601):\n"
    "  found      a device answered (every field of it)\n"
    "  lost       a device went silent and was aged out (30 to 40 seconds after\n"
    "             its last keepalive)\n"
    "  changed    name, ip, version, mode, channel, ssid, status,\n"
    "             transparent_bridge or rv_sync changed (old -> new)\n"
    "  restarted  the device's up time went back\n"
    "SIGINT, SIGTERM or SIGHUP end it cleanly, with exit status 0; a closed\n"
    "standard output ends it at its next line, with exit status 1.\n"
    "  --seconds N        search every N seconds (1 to 86400)\n"
    "  --json             print each event as one JSON object a line, with the\n"
    "                     MAC, the device's fields and, for a change, \"changes\"\n"
    "  --prometheus FILE  also write the devices to FILE in the Prometheus text\n"
    "                     format (for a node exporter's textfile collector) after\n"
    "                     every event and at least every N seconds; lost devices\n"
    "                     stay in it as down\n",
    "--seconds --prometheus",
    "--json",
    false,
    RunWatch,
};
