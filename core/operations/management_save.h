#pragma once
// The management dialog's save for one device (and devicectl configure): the
// blocks the tabs found changed, sent in the fixed order set_name,
// set_wireless, set_reboot_schedule, set_vlan, set_ip, each only when
// present. When the VLAN and the address change together the device restarts
// once, for the VLAN: set_vlan asks for the restart and set_ip does not. The
// engine is told that the device moves just before set_ip, so that its online
// entry follows it.
//
// Building the messages is pure; the send calls only the engine's operations,
// so it may run on any thread (a page's sender slot, the command line).

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "model/command_payloads.h"
#include "model/management_configuration.h"

class CDeviceEngine;

struct ManagementMessage {
  uint16_t type;
  CommandPayload payload;
};

// The messages of a save in sending order, with the restart flags set.
std::vector<ManagementMessage> ManagementMessages(const ManagementConfiguration& configuration);

struct ManagementSend {
  uint16_t type;
  bool sent;  // the first datagram went out (it is then retransmitted until acknowledged)
};

// Sends the messages in order with retransmission, FollowIpChange just before
// set_ip. A stop request ends the run before the next message; the messages
// not reached are reported as not sent.
std::vector<ManagementSend> SendManagementSave(CDeviceEngine& engine,
                                               const ManagementConfiguration& configuration,
                                               std::stop_token stop = {});

// How long to wait for the device after a save, whether to search for it
// again meanwhile, and what is waited for.
struct RestartWait {
  enum class For { kRestart, kNewAddress };

  int seconds = 0;
  bool searchWanted = false;
  int searches = 0;
  For waitFor = For::kRestart;

  bool operator==(const RestartWait&) const = default;
};
// The device restarts for its new VLAN and comes back at its new address.
inline constexpr RestartWait kVlanRestartWait{60, true, 3, RestartWait::For::kRestart};
inline constexpr RestartWait kAddressChangeWait{15, true, 3, RestartWait::For::kNewAddress};

// Only a save that asks the device to restart waits for it: the VLAN and the
// address changed together, so set_vlan carries the restart, and the device
// is back after 60 s, searched for at its new address near the end. A new
// address alone: 15 s with three searches, so the device shows at its new
// address. A VLAN change alone does not restart the device, and other
// changes neither: no wait.
std::optional<RestartWait> WaitAfterManagementSave(const ManagementConfiguration& configuration);
