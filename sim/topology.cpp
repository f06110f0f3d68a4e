/*
 * Turns a population of simulated devices into a wireless network. ParseTopology reads three
 * counts: access points, stations per access point and orphan stations. ApplyTopology then
 * rewrites the settings of the first DeviceCount devices in order: each access point followed by
 * its stations, then the orphans.
 */
#include "sim/topology.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "model/record_text.h"

namespace {

constexpr uint8_t kAccessPointMode = 1;
constexpr uint8_t kStationMode = 2;

// The whole text must be digits and the value at most 100000; an empty part, as in "5::2", fails.
bool ParseCount(std::string_view text, std::size_t& count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc() && end == text.data() + text.size() && count <= 100000;
}

void BridgeTo(SimDevice& station, const uint8_t wirelessMac[6], const std::string& ssid,
              uint8_t channel, uint8_t rfType) {
  ap_info_stu& s = station.settings;
  s.work_mode = kStationMode;
  s.mode_btn_status = kStationMode;
  s.bridge_work_mode = kStationMode;
  std::memcpy(s.bridge_mac, wirelessMac, 6);
  SetAreaText(s.bridge_ssid, s.bridge_ssid_len, ssid);
  s.bridge_channel = channel;
  s.channel = channel;
  s.rf_type = rfType;
  s.ssid_rf_type = rfType;
}

}  // namespace

bool ParseTopology(const std::string& text, TopologyPlan& plan) {
  std::string_view rest = text;
  std::size_t parts[3] = {0, 0, 0};
  std::size_t count = 0;
  // "5:3:2" fills all three parts and "5:3" leaves the orphans at 0. "5" has too few parts and
  // "1:2:3:4" too many, so both fail with the plan left untouched.
  while (count < 3) {
    const std::size_t colon = rest.find(':');
    if (!ParseCount(rest.substr(0, colon), parts[count++])) return false;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
    if (count == 3) return false;
  }
  if (count < 2) return false;
  plan = {parts[0], parts[1], parts[2]};
  return true;
}

bool ApplyTopology(const TopologyPlan& plan, std::vector<SimDevice>& devices, std::string& error) {
  if (plan.DeviceCount() > devices.size()) {
    error = "the topology needs " + std::to_string(plan.DeviceCount()) + " devices, there are " +
            std::to_string(devices.size());
    return false;
  }
  std::size_t next = 0;
  for (std::size_t a = 0; a < plan.accessPoints; ++a) {
    ap_info_stu& ap = devices[next++].settings;
    ap.work_mode = kAccessPointMode;
    ap.mode_btn_status = kAccessPointMode;
    const std::string ssid = "Site-" + std::to_string(a / 2 + 1);
    SetAreaText(ap.ssid, ap.ssid_len, ssid);
    for (std::size_t s = 0; s < plan.stationsPerAccessPoint; ++s) {
      // Each station copies the access point's wireless MAC, channel and radio type as the access
      // point already holds them; only the access point's mode and SSID are set here.
      BridgeTo(devices[next++], ap.ssid_mac, ssid, ap.channel, ap.rf_type);
    }
  }
  for (std::size_t o = 0; o < plan.orphanStations; ++o) {
    SimDevice& station = devices[next++];
    // A locally administered MAC of a kind the population never uses.
    const uint8_t missing[6] = {0x0a,           station.mac[1], station.mac[2],
                                station.mac[3], station.mac[4], station.mac[5]};
    // An orphan keeps its own channel and radio type and names "Lost-1", "Lost-2" and so on as its
    // access point.
    BridgeTo(station, missing, "Lost-" + std::to_string(o + 1), station.settings.channel,
             station.settings.rf_type);
  }
  return true;
}
