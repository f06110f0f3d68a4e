#pragma once
// What the device commands of devicectl share once the devices are open: the
// engine started with the program's retransmission settings, the search as
// the Status page runs it, the lookup of each named device (unknown, or
// outside every local subnet, and so not sent to), waiting for answers on the
// engine's clock, and one result line per device. CDeviceCommand is the
// opening every device command runs before it sends.
//
// Holds references to the engine and store of CDevicectlResources. Used from
// the command's own thread only; every wait ends early when a stop is
// requested.

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "model/ap_info_stu.h"
#include "model/device_target.h"
#include "protocol/device_engine.h"

class CSqlManagement;

// A device named on the command line as it was found.
struct CommandTarget {
  DeviceTarget device;  // the stored address, the MAC and the model
  ap_info_stu record{};
};

class CCommandSession {
 public:
  CCommandSession(CDeviceEngine& engine, CSqlManagement& store, std::ostream& out,
                  std::ostream& err, std::stop_token stop);

  // Starts the engine; false, with the reason printed, when it cannot.
  bool Start();
  // Searches as the Status page's Search button does, again every 3 seconds,
  // until `enough` holds, `limit` has passed or a stop is requested.
  void Search(std::chrono::seconds limit, const std::function<bool()>& enough);
  // The named devices that can be sent to, in the order given. Every other
  // one is reported on `out` and counted as failed.
  std::vector<CommandTarget> Resolve(const std::vector<std::string>& macs);

  // How long a command may wait for its answer: its first send, every
  // retry, and a little for the answer to be handled.
  std::chrono::milliseconds AnswerTime() const;
  // Polls `done` every 20 ms until it holds (true), or `limit` has passed or
  // a stop is requested (false).
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  // One line for a device: MAC, address, stored status and a note.
  void PrintResult(const DeviceTarget& device, const std::string& note);
  void CountFailure() { ++failures_; }
  int ExitStatus() const;

  CDeviceEngine& engine() { return engine_; }
  CSqlManagement& store() { return store_; }
  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }
  const std::stop_token& stop() const { return stop_; }

 private:
  CDeviceEngine& engine_;
  CSqlManagement& store_;
  std::ostream& out_;
  std::ostream& err_;
  std::stop_token stop_;
  int interval_ = kDefaultRetransmissionInterval;
  int retries_ = kDefaultRetransmissionMax;
  int failures_ = 0;
};

// How long at least the opening search of a command runs that needs the
// address of every device on the segment, not only of those named: a second
// search goes out at 3 s, and devices whose first answer was lost answer it.
inline constexpr std::chrono::seconds kWholeSegmentSearch{4};

// The opening of every device command: --search-seconds, the devices opened,
// the engine started, a search until every named device is stored and at
// least `minimumSearch` has passed (or the search time is up), and the lookup
// of each.
class CDeviceCommand {
 public:
  explicit CDeviceCommand(const CommandCall& call) : call_(call) {}

  // False when the command ends here (bad usage, the devices or the engine
  // cannot be had, or a stop came during the search); ExitStatus() says how.
  bool Open(const std::vector<std::string>& macs,
            std::chrono::seconds minimumSearch = std::chrono::seconds(0));

  CCommandSession& session() { return *session_; }
  const std::vector<CommandTarget>& targets() const { return targets_; }
  // The targets as the operations take them.
  std::vector<DeviceTarget> Devices() const;
  int ExitStatus() const;

 private:
  const CommandCall& call_;
  std::optional<CCommandSession> session_;
  std::vector<CommandTarget> targets_;
  int openStatus_ = kExitSuccess;
};
