#pragma once
// A population that plays a wireless network: access points, each with its
// stations bridged to it, and stations whose access point is elsewhere.
//
// A station's bridge_mac, bridge_ssid and bridge_channel name its access
// point's wireless MAC (ssid_mac), SSID and channel, as the bridge wizard
// leaves them. Access points are given SSIDs in pairs ("Site-1" twice,
// "Site-2" twice, ...), so that only the MAC tells two of them apart.

#include <cstddef>
#include <string>
#include <vector>

#include "sim/sim_device.h"

struct TopologyPlan {
  std::size_t accessPoints = 0;
  std::size_t stationsPerAccessPoint = 0;
  // Stations bridged to an access point that is not in the population.
  std::size_t orphanStations = 0;

  std::size_t DeviceCount() const {
    return accessPoints * (1 + stationsPerAccessPoint) + orphanStations;
  }
};

// "APS:STATIONS" or "APS:STATIONS:ORPHANS", such as "5:3:2".
bool ParseTopology(const std::string& text, TopologyPlan& plan);

// Makes device a*(1+S) access point a and the S devices after it its
// stations, then the orphan stations; devices after those stay as they are.
// Returns false and sets `error` when the population is too small.
bool ApplyTopology(const TopologyPlan& plan, std::vector<SimDevice>& devices, std::string& error);
