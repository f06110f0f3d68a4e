#pragma once
// CAdapterAddressList: the PC's IPv4 addresses in the order first seen, from
// which the engine picks the local address for each device. Older addresses
// come first, so of two local addresses in a device's subnet the older wins.
//
// Thread safety: every member takes the list's lock for its whole run.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/host_nics_info.h"

struct AdapterAddress {
  std::string ip;
  std::string mask;
  std::string gateway;
};

class CAdapterAddressList {
 public:
  // Removes the addresses no adapter holds any more, then appends the new
  // ones in adapter and address order.
  void Merge(const std::vector<HostNicsInfo>& adapters);
  // The first address whose subnet holds the device.
  std::optional<std::string> LocalAddressFor(const std::string& deviceIp) const;
  std::vector<AdapterAddress> Snapshot() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<AdapterAddress> addresses_;
};

// The first of `addresses` whose subnet holds the device: the address the
// engine sends to the device from.
std::optional<std::string> LocalAddressIn(const std::vector<AdapterAddress>& addresses,
                                          std::string_view deviceIp);

// The local addresses through which the devices are reached, each once, in
// the order of the devices. A device outside every local subnet adds none, so
// the result is empty when no device can be reached. Used to bind the TFTP
// server to the adapters that face the devices being upgraded.
std::vector<std::string> LocalAddressesFacing(const std::vector<AdapterAddress>& addresses,
                                              const std::vector<std::string>& deviceIps);
