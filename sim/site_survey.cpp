/*
 * Builds a repeatable site survey for a simulated device and splits it into answer pages.
 * GenerateNeighbours derives each entry from its index and the device's last two MAC bytes, so the
 * same device and count give the same list. BuildSurveyPages caps that list and gives each page a
 * three-byte header followed by up to kSurveyEntriesPerPage entries.
 */
#include "sim/site_survey.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "model/record_text.h"
#include "sim/report_builder.h"

namespace {

constexpr std::array<const char*, 6> kSsidStems = {
    "Outdoor-Link", "Café Réseau", "无线网桥", "Backhaul Nord", "高速链路-东区", "Ünïcödé-Mast"};

// Every seventh name (index 6, 13, ...) repeats its stem to at least 40 bytes, so SetAreaText has
// to cut it; index 6 gives "Outdoor-Link" four times, 48 bytes.
std::string NeighbourSsid(std::size_t index) {
  const std::string stem = kSsidStems[index % kSsidStems.size()];
  if (index % 7 == 6) {
    // Longer than the area: the device cuts it at a character boundary.
    std::string longName;
    while (longName.size() < 40) longName += stem;
    return longName;
  }
  return stem + " " + std::to_string(index);
}

}  // namespace

std::vector<ScanEntry> GenerateNeighbours(const MacAddress& device, std::size_t count) {
  count = std::min(count, kMaxSurveyNeighbours);
  std::vector<ScanEntry> neighbours(count);
  for (std::size_t i = 0; i < count; ++i) {
    ScanEntry& e = neighbours[i];
    std::memset(&e, 0, sizeof e);
    // Locally administered, derived from the surveying device, unique per index.
    e.mac[0] = 0x06;
    e.mac[1] = device[4];
    e.mac[2] = device[5];
    e.mac[3] = static_cast<uint8_t>(i >> 16);
    e.mac[4] = static_cast<uint8_t>(i >> 8);
    e.mac[5] = static_cast<uint8_t>(i);
    // The remainder runs from 0 to 75, so signals run from -20 to -95 dBm; index 1 on a device
    // whose last MAC byte is 0 gives 37, so -57.
    e.signal = static_cast<int8_t>(-20 - static_cast<int>((i * 37 + device[5]) % 76));
    const bool fiveGhz = i % 3 == 2;
    e.channel = fiveGhz ? static_cast<uint8_t>(36 + 4 * (i % 8)) : static_cast<uint8_t>(1 + i % 13);
    // Every scan security code, and one beyond the known ones.
    e.secure_mode = static_cast<uint8_t>(i % 12);
    SetAreaText(e.ssid, e.ssid_len, NeighbourSsid(i));
    e.exchannel = static_cast<uint8_t>(i % 2);
    e.bandwidth = static_cast<uint8_t>(i % 3);
  }
  return neighbours;
}

std::vector<std::vector<uint8_t>> BuildSurveyPages(std::span<const ScanEntry> neighbours) {
  neighbours = neighbours.first(std::min(neighbours.size(), kMaxSurveyNeighbours));
  // Rounds up and never goes below one page: 70 entries give pages of 32, 32 and 6.
  const std::size_t pageCount = std::max<std::size_t>(
      1, (neighbours.size() + kSurveyEntriesPerPage - 1) / kSurveyEntriesPerPage);
  std::vector<std::vector<uint8_t>> pages;
  pages.reserve(pageCount);
  for (std::size_t page = 0; page < pageCount; ++page) {
    const std::size_t first = page * kSurveyEntriesPerPage;
    const auto entries =
        neighbours.subspan(first, std::min(kSurveyEntriesPerPage, neighbours.size() - first));
    std::vector<uint8_t> payload(kScanPageHeaderSize + entries.size() * kScanEntrySize);
    payload[0] = static_cast<uint8_t>(pageCount);
    payload[1] = static_cast<uint8_t>(page);
    payload[2] = static_cast<uint8_t>(entries.size());
    // The copy is skipped for an empty page, whose span may have a null data pointer.
    if (!entries.empty())
      std::memcpy(payload.data() + kScanPageHeaderSize, entries.data(),
                  entries.size() * kScanEntrySize);
    pages.push_back(std::move(payload));
  }
  return pages;
}
