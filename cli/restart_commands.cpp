// devicectl reboot and reset: the Reboot and Restore pages' command, the
// access points of bridged stations first, the others 200 ms later.

#include <optional>

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "model/device_text.h"
#include "operations/restart_operation.h"
#include "store/sql_management.h"

namespace {

// A device that answered without reaching the expected status (a refusal)
// is settled this long after its answer, once the answer's status has been
// written.
constexpr CEngineClock::Duration kSettle{200};

int RunRestart(const CommandCall& call, RestartCommand restart, int expectedStatus) {
  std::vector<std::string> macs;
  if (!ReadMacs(call.arguments.positional, macs, call.err)) return kExitUsage;
  CDeviceCommand command(call);
  if (!command.Open(macs)) return command.ExitStatus();
  CCommandSession& session = command.session();
  CDeviceEngine& engine = session.engine();
  const std::vector<DeviceTarget> devices = command.Devices();
  const uint16_t type = RestartMessageType(restart);
  std::vector<std::size_t> before;
  before.reserve(devices.size());
  for (const DeviceTarget& device : devices) {
    before.push_back(engine.Acknowledgements(device.mac, type));
  }
  const std::vector<bool> sent =
      SendRestart(engine, session.store(), devices, restart, session.stop());

  // A device may be back and reported afresh before the last one answers,
  // so each one's status is caught when it is first seen.
  std::vector<bool> reached(devices.size());
  std::vector<std::optional<CEngineClock::Duration>> answeredAt(devices.size());
  session.WaitUntil(
      [&] {
        bool all = true;
        const auto now = engine.Clock().Now();
        for (std::size_t i = 0; i < devices.size(); ++i) {
          if (!sent[i] || reached[i]) continue;
          const std::string& mac = devices[i].mac;
          reached[i] = session.store().GetDeviceStatus(mac) == expectedStatus;
          if (!answeredAt[i] && engine.Acknowledgements(mac, type) > before[i]) answeredAt[i] = now;
          all = all && (reached[i] || (answeredAt[i] && now - *answeredAt[i] >= kSettle));
        }
        return all;
      },
      session.AnswerTime());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (!reached[i]) session.CountFailure();
    session.PrintResult(devices[i], !sent[i]        ? "not sent"
                                    : reached[i]    ? "acknowledged"
                                    : answeredAt[i] ? "refused"
                                                    : "no answer");
  }
  return command.ExitStatus();
}

}  // namespace

const DevicectlCommand kRebootCommand = {
    "reboot",
    "reboot MAC...",
    "restart devices",
    "Usage: devicectl reboot MAC... [--search-seconds N]\n"
    "Restarts the devices: those with stations bridged to them first, the others\n"
    "200 ms later. Succeeds when every device reports \"Restarting\".\n",
    "",
    "",
    true,
    [](const CommandCall& call) {
      return RunRestart(call, RestartCommand::kReboot, kStatusRestarting);
    },
};

const DevicectlCommand kResetCommand = {
    "reset",
    "reset MAC...",
    "return devices to factory settings",
    "Usage: devicectl reset MAC... [--search-seconds N]\n"
    "Returns the devices to factory settings: those with stations bridged to them\n"
    "first, the others 200 ms later. Succeeds when every device reports \"Reseting\".\n",
    "",
    "",
    true,
    [](const CommandCall& call) {
      return RunRestart(call, RestartCommand::kFactoryReset, kStatusReseting);
    },
};
