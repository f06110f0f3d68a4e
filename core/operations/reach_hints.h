#pragma once
// Why a device cannot be found or reached, in the words the pages show and
// devicectl prints: a device outside every local subnet (found by its
// broadcast announcement, but every command to it is dropped), a search that
// nothing answered, a PC without a usable network card, and device ports
// that another program holds. Each text is a
// list of sentences in the current language (English where no language file
// is loaded, as in devicectl); the pages put them on lines of their own,
// devicectl on one line.
//
// Pure functions over copies, except KnownDeviceAddresses, which asks the
// engine and the store; any thread once the language is loaded.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/ap_info_stu.h"
#include "model/host_nics_info.h"

class CDeviceEngine;
class CSqlManagement;

// The environment variable that admits named virtual network cards.
inline constexpr const char* kIncludeVariableExample = "HOSTNICS_INCLUDE=name1,name2";

// The addresses of the devices the engine lists or the store holds, which a
// suggested address for the PC avoids.
std::unordered_set<std::string> KnownDeviceAddresses(const CDeviceEngine& engine,
                                                     CSqlManagement& store);

// For a device that no local address's subnet holds: commands cannot reach
// it, and the PC should take an address in its subnet (one is suggested,
// avoiding `knownAddresses`).
std::string OutsideEverySubnetText(const ap_info_stu& device,
                                   const std::unordered_set<std::string>& knownAddresses);

// "eth0 (10.77.0.1/16), wlan0 (192.168.1.5/24)": the cards and their
// addresses, as a search went out through them.
std::string AdapterListText(const std::vector<HostNicsInfo>& adapters);

// After a search that found no device: what to check, then the cards that
// were searched, or NoAdapterText when there were none.
std::vector<std::string> NoDeviceAnsweredText(const std::vector<HostNicsInfo>& adapters);

// No physical card with an address: what that means, and how to admit
// virtual cards.
std::vector<std::string> NoAdapterText();

// Another program holds the device ports (the engine could not start):
// which ports, and what to do.
std::vector<std::string> PortsInUseText(const std::vector<uint16_t>& ports);
