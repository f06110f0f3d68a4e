/*
 * Keeps the PC's adapter addresses in first-seen order and picks the local address that faces a
 * device. AddressesOf flattens the adapter records into ip, mask and gateway text. Merge drops
 * addresses no adapter holds and appends new ones under the lock, so existing entries keep their
 * place. Lookups scan that order, and the first address whose subnet holds the device wins.
 */
#include "protocol/adapter_address_list.h"

#include <algorithm>

#include "model/record_text.h"
#include "protocol/subnet.h"

namespace {

std::vector<AdapterAddress> AddressesOf(const std::vector<HostNicsInfo>& adapters) {
  std::vector<AdapterAddress> addresses;
  for (const HostNicsInfo& adapter : adapters) {
    // A negative count reads no addresses; a count above kHostNicMaxAddresses reads only that
    // many.
    const int count = std::clamp(adapter.address_count, 0, kHostNicMaxAddresses);
    for (int i = 0; i < count; ++i) {
      const HostNicAddress& address = adapter.addresses[i];
      addresses.push_back({TerminatedText(address.ip), TerminatedText(address.mask),
                           TerminatedText(address.gateway)});
    }
  }
  return addresses;
}

}  // namespace

void CAdapterAddressList::Merge(const std::vector<HostNicsInfo>& adapters) {
  // Built before the lock is taken, so the text conversion runs outside it.
  const std::vector<AdapterAddress> current = AddressesOf(adapters);
  auto held = [&current](const std::string& ip) {
    return std::any_of(current.begin(), current.end(),
                       [&ip](const AdapterAddress& address) { return address.ip == ip; });
  };
  std::lock_guard lock(mutex_);
  // Entries are matched by IP alone, so an address whose mask or gateway changed keeps the old
  // mask and gateway.
  std::erase_if(addresses_, [&held](const AdapterAddress& address) { return !held(address.ip); });
  for (const AdapterAddress& address : current) {
    const bool listed =
        std::any_of(addresses_.begin(), addresses_.end(),
                    [&address](const AdapterAddress& known) { return known.ip == address.ip; });
    // Checked against the growing list, so an IP reported twice is added once.
    if (!listed) addresses_.push_back(address);
  }
}

std::optional<std::string> CAdapterAddressList::LocalAddressFor(const std::string& deviceIp) const {
  std::lock_guard lock(mutex_);
  return LocalAddressIn(addresses_, deviceIp);
}

std::vector<AdapterAddress> CAdapterAddressList::Snapshot() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock.
  return addresses_;
}

void CAdapterAddressList::Clear() {
  std::lock_guard lock(mutex_);
  addresses_.clear();
}

std::optional<std::string> LocalAddressIn(const std::vector<AdapterAddress>& addresses,
                                          std::string_view deviceIp) {
  for (const AdapterAddress& address : addresses) {
    // Entries with an empty IP are skipped; list order decides between several matching subnets.
    if (!address.ip.empty() && IsInSameSubnet(address.ip, address.mask, deviceIp))
      return address.ip;
  }
  return std::nullopt;
}

std::vector<std::string> LocalAddressesFacing(const std::vector<AdapterAddress>& addresses,
                                              const std::vector<std::string>& deviceIps) {
  std::vector<std::string> facing;
  for (const std::string& deviceIp : deviceIps) {
    const std::optional<std::string> local = LocalAddressIn(addresses, deviceIp);
    // Deduplicates while keeping device order: two devices behind the same local address add it
    // once.
    if (local && std::find(facing.begin(), facing.end(), *local) == facing.end()) {
      facing.push_back(*local);
    }
  }
  return facing;
}
