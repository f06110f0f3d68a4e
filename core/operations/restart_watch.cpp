/*
 * Tells for each device of a restart whether it came back, refused or did not answer. It does this
 * by comparing the engine's counters now with those taken when the watch was built. The watch must
 * therefore be built before the command is sent, so that the acknowledgements and answers the
 * restart brings count as new.
 */
#include "operations/restart_watch.h"

#include "model/device_text.h"
#include "protocol/device_engine.h"

namespace {
int RestartStatus(RestartCommand command) {
  return command == RestartCommand::kReboot ? kStatusRestarting : kStatusReseting;
}
}  // namespace

CRestartWatch::CRestartWatch(const CDeviceEngine& engine, std::vector<DeviceTarget> devices,
                             RestartCommand command)
    : engine_(engine), devices_(std::move(devices)), command_(command) {
  before_.reserve(devices_.size());
  for (const DeviceTarget& device : devices_) before_.push_back(CountsOf(device));
}

CRestartWatch::Counts CRestartWatch::CountsOf(const DeviceTarget& device) const {
  return {engine_.Acknowledgements(device.mac, RestartMessageType(command_)),
          engine_.StatusAnswers(device.mac, RestartStatus(command_)), engine_.Returns(device.mac)};
}

std::vector<RestartResult> CRestartWatch::Results() const {
  std::vector<RestartResult> results;
  results.reserve(devices_.size());
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    const Counts now = CountsOf(devices_[i]);
    const Counts& before = before_[i];
    RestartOutcome outcome = RestartOutcome::kNotBack;
    // A device back from a restart whose answer was lost is back all the same.
    if (now.returns > before.returns) {
      outcome = RestartOutcome::kBack;
    } else if (now.restartAnswers == before.restartAnswers) {
      outcome = now.acknowledgements > before.acknowledgements ? RestartOutcome::kRefused
                                                               : RestartOutcome::kNoAnswer;
    }
    results.push_back({devices_[i], outcome});
  }
  return results;
}
