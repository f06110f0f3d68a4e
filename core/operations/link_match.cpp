/*
 * Matches stations to access points by MAC in four passes over the device list. Non-station
 * devices are indexed by the key of their wireless MAC, and each station's bridge MAC is looked up
 * in that index. Non-station devices are then sorted into access points or others, and each
 * matched station is appended to its access point's slot. MacKey makes case and separator
 * irrelevant, and GroupOrphans reuses it to gather the unmatched stations by what they name.
 */
#include "operations/link_match.h"

#include <string>
#include <unordered_map>

#include "model/device_text.h"
#include "model/record_text.h"

namespace {

constexpr int kWorkModeAccessPoint = 1;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsStation(const LinkDevice& device) { return device.workMode == kWorkModeStation; }

}  // namespace

LinkDevice LinkDeviceOf(const ap_info_stu& record) {
  return {TerminatedText(record.mac), record.work_mode, MacText(record.ssid_mac),
          MacText(record.bridge_mac), AreaText(record.bridge_ssid, record.bridge_ssid_len)};
}

std::optional<uint64_t> MacKey(std::string_view text) {
  constexpr std::size_t kLength = 17;  // "xx:xx:xx:xx:xx:xx"
  if (text.size() != kLength) return std::nullopt;
  uint64_t key = 0;
  // Reads the hex pairs at offsets 0, 3, 6, 9, 12 and 15 and checks the separator before each pair
  // but the first, so ':' and '-' may be mixed; for example "00:1a:2B-3c:4d:5e" gives
  // 0x001A2B3C4D5E.
  for (std::size_t i = 0; i < kLength; i += 3) {
    if (i > 0 && text[i - 1] != ':' && text[i - 1] != '-') return std::nullopt;
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key = (key << 8) | static_cast<uint64_t>(high << 4 | low);
  }
  if (key == 0) return std::nullopt;
  return key;
}

LinkMatch MatchLinks(std::span<const LinkDevice> devices) {
  LinkMatch match;
  match.accessPointOf.resize(devices.size());
  // The first device that answers to a wireless MAC keeps it.
  std::unordered_map<uint64_t, std::size_t> byWirelessMac;
  byWirelessMac.reserve(devices.size());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (IsStation(devices[i])) continue;
    if (const auto key = MacKey(devices[i].wirelessMac)) byWirelessMac.try_emplace(*key, i);
  }

  std::vector<bool> named(devices.size(), false);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (!IsStation(devices[i])) continue;
    const auto key = MacKey(devices[i].bridgeMac);
    const auto found = key ? byWirelessMac.find(*key) : byWirelessMac.end();
    // A station whose bridge MAC is unreadable or all zero has no key and becomes an orphan as
    // well.
    if (found == byWirelessMac.end()) {
      match.orphans.push_back({i, devices[i].bridgeMac, devices[i].bridgeSsid});
      continue;
    }
    match.accessPointOf[i] = found->second;
    named[found->second] = true;
  }

  std::vector<std::size_t> slotOf(devices.size(), 0);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (IsStation(devices[i])) continue;
    // A device that a station names counts as an access point whatever its mode, and slotOf keeps
    // its place in accessPoints for the last pass; for example, devices 0 (access-point mode), 1
    // (a station naming 0) and 2 (another mode, named by none) give accessPoints [{0,[1]}] and
    // others [2].
    if (named[i] || devices[i].workMode == kWorkModeAccessPoint) {
      slotOf[i] = match.accessPoints.size();
      match.accessPoints.push_back({i, {}});
    } else {
      match.others.push_back(i);
    }
  }
  for (std::size_t i = 0; i < devices.size(); ++i) {
    // Only matched stations have an entry here, and their access point is never a station, so
    // slotOf holds a real slot for it.
    if (const auto ap = match.accessPointOf[i]) {
      match.accessPoints[slotOf[*ap]].stations.push_back(i);
    }
  }
  return match;
}

LinkMatch MatchRecordLinks(std::span<const ap_info_stu> records) {
  std::vector<LinkDevice> devices;
  devices.reserve(records.size());
  for (const ap_info_stu& record : records) devices.push_back(LinkDeviceOf(record));
  return MatchLinks(devices);
}

std::vector<MissingAccessPoint> GroupOrphans(std::span<const OrphanStation> orphans) {
  std::vector<MissingAccessPoint> groups;
  std::unordered_map<std::string, std::size_t> groupOf;
  for (const OrphanStation& orphan : orphans) {
    // An unreadable MAC is kept apart from every readable one by its mark.
    const auto key = MacKey(orphan.bridgeMac);
    std::string name = key ? std::to_string(*key) : "?" + orphan.bridgeMac;
    // The newline keeps the MAC part apart from the SSID part; "aa:bb:cc:00:00:01" and
    // "AA-BB-CC-00-00-01" under one SSID meet in one group, which keeps the text of the first.
    name += '\n';
    name += orphan.bridgeSsid;
    const auto [found, added] = groupOf.try_emplace(std::move(name), groups.size());
    if (added) groups.push_back({orphan.bridgeMac, orphan.bridgeSsid, {}});
    groups[found->second].stations.push_back(orphan.station);
  }
  return groups;
}
