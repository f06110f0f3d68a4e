/*
 * Gathers what the host knows about its network interfaces from the system and the file system.
 * ScanInterfaces builds one ScannedAdapter per interface name from getifaddrs, merging that
 * interface's link-layer entry (its hardware address) with its IPv4 entries. The other functions
 * read facts for one interface from the paths in ScanPaths: whether its device sits under a PCI or
 * USB bus, its gateways from the route table, the DNS servers from the resolver file, and a
 * description from the udev data.
 */
#include "hostnics/adapter_scan.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Finds the entry with this name or appends a new one, so the several getifaddrs entries of one
// interface merge into one. A new entry takes the index from if_nametoindex, which is 0 when the
// name is unknown.
ScannedAdapter& AdapterNamed(std::vector<ScannedAdapter>& adapters, const char* name) {
  for (auto& adapter : adapters) {
    if (adapter.name == name) return adapter;
  }
  ScannedAdapter& added = adapters.emplace_back();
  added.name = name;
  added.index = if_nametoindex(name);
  return added;
}

std::string ReadLink(const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  // Returns only the last part of the link's target; a target ending in "bus/pci" gives "pci". The
  // text is empty when the path is not a symlink or cannot be read.
  return error ? std::string() : target.filename().string();
}

bool ListContains(const std::string& list, const std::string& name) {
  std::stringstream stream(list);
  std::string item;
  // Splits on commas and compares each trimmed item exactly, so "eth0, usb0" contains "usb0" but
  // not "usb". Items made only of blanks never match.
  while (std::getline(stream, item, ',')) {
    const auto first = item.find_first_not_of(" \t");
    const auto last = item.find_last_not_of(" \t");
    if (first != std::string::npos && item.substr(first, last - first + 1) == name) return true;
  }
  return false;
}

}  // namespace

std::string Ipv4Text(uint32_t networkOrder) {
  in_addr address{};
  address.s_addr = networkOrder;
  char text[INET_ADDRSTRLEN] = {};
  // The buffer starts zeroed, so a failing inet_ntop yields an empty text.
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

bool ScanInterfaces(std::vector<ScannedAdapter>& adapters) {
  adapters.clear();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
    if (item->ifa_name == nullptr || item->ifa_addr == nullptr) continue;
    const int family = item->ifa_addr->sa_family;
    if (family == AF_PACKET) {
      ScannedAdapter& adapter = AdapterNamed(adapters, item->ifa_name);
      const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
      // sll_addr holds 8 bytes, so a larger sll_halen is capped there; an Ethernet adapter gives
      // 6. An interface with no link-layer entry keeps an empty hardware address.
      const std::size_t length = std::min<std::size_t>(link->sll_halen, 8);
      adapter.hardware_address.assign(link->sll_addr, link->sll_addr + length);
    } else if (family == AF_INET) {
      ScannedAdapter& adapter = AdapterNamed(adapters, item->ifa_name);
      ScannedAddress address;
      // Each IPv4 entry of the interface adds one address, kept in network byte order. Without a
      // netmask, the mask keeps ScannedAddress's default.
      address.ip = reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr.s_addr;
      if (item->ifa_netmask != nullptr) {
        address.mask = reinterpret_cast<const sockaddr_in*>(item->ifa_netmask)->sin_addr.s_addr;
      }
      adapter.addresses.push_back(address);
    }
  }
  freeifaddrs(list);
  return true;
}

bool IsPhysicalAdapter(const std::string& name, const std::string& includeList,
                       const ScanPaths& paths) {
  // A name in includeList is accepted before any other check, including the name checks below.
  if (!includeList.empty() && ListContains(includeList, name)) return true;
  // Rejects names that could leave the sys_class_net folder once joined to it.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return false;
  }
  std::error_code error;
  const fs::path device = fs::canonical(fs::path(paths.sys_class_net) / name / "device", error);
  // An interface with no device link, or one that cannot be resolved, counts as not physical.
  if (error) return false;
  // Virtual devices have no bus; a real one has a PCI or USB device among its
  // ancestors (virtio-net hangs below its PCI function).
  for (fs::path at = device; at.has_relative_path() && at != at.root_path();
       at = at.parent_path()) {
    const std::string bus = ReadLink(at / "subsystem");
    if (bus == "pci" || bus == "usb") return true;
    // The walk stops at the devices folder or at the root, so it never leaves the device tree.
    if (at.filename() == "devices") break;
  }
  return false;
}

std::vector<uint32_t> ReadGateways(const std::string& name, const ScanPaths& paths) {
  std::vector<uint32_t> gateways;
  std::ifstream table(paths.route_table);
  std::string line;
  std::getline(table, line);  // column titles
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags;
    // Lines for another interface, or with fewer than four fields, are skipped. Fields that are
    // not hex are skipped too, by the catch below.
    if (!(fields >> iface >> destination >> gateway >> flags) || iface != name) continue;
    constexpr unsigned long kRouteGateway = 0x2;
    unsigned long gatewayValue = 0, flagsValue = 0;
    try {
      gatewayValue = std::stoul(gateway, nullptr, 16);
      flagsValue = std::stoul(flags, nullptr, 16);
    } catch (...) {
      continue;
    }
    // The table prints the address as the host's view of a network-order word.
    const auto value = static_cast<uint32_t>(gatewayValue);
    if ((flagsValue & kRouteGateway) == 0 || value == 0) continue;
    if (std::find(gateways.begin(), gateways.end(), value) == gateways.end()) {
      gateways.push_back(value);
    }
  }
  return gateways;
}

uint32_t GatewayForAddress(const ScannedAddress& address, const std::vector<uint32_t>& gateways) {
  for (uint32_t gateway : gateways) {
    if ((gateway & address.mask) == (address.ip & address.mask)) return gateway;
  }
  return 0;
}

std::pair<std::string, std::string> ReadDnsServers(const ScanPaths& paths) {
  std::vector<std::string> servers;
  std::ifstream file(paths.resolv_conf);
  std::string line;
  // Only the first two nameserver lines with a valid IPv4 address count. Other values, IPv6 ones
  // included, are skipped.
  while (servers.size() < 2 && std::getline(file, line)) {
    std::istringstream fields(line);
    std::string keyword, value;
    if (!(fields >> keyword >> value) || keyword != "nameserver") continue;
    in_addr parsed{};
    if (inet_pton(AF_INET, value.c_str(), &parsed) == 1) servers.push_back(Ipv4Text(parsed.s_addr));
  }
  // Pads to two entries with empty texts, so a file with one server, or none, still gives a pair.
  servers.resize(2);
  return {servers[0], servers[1]};
}

std::string AdapterDescription(const std::string& name, unsigned index, const ScanPaths& paths) {
  std::ifstream data(paths.udev_data + "/n" + std::to_string(index));
  std::string line, vendor, model;
  while (std::getline(data, line)) {
    // The two prefixes are 25 and 26 characters long. A later matching line overrides an earlier
    // one.
    if (line.rfind("E:ID_MODEL_FROM_DATABASE=", 0) == 0) model = line.substr(25);
    if (line.rfind("E:ID_VENDOR_FROM_DATABASE=", 0) == 0) vendor = line.substr(26);
  }
  // Falls back to the interface name when there is no model. The vendor is put in front only when
  // it is present.
  if (model.empty()) return name;
  return vendor.empty() ? model : vendor + " " + model;
}
