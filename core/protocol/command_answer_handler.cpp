/*
 * Maps answer types and result bytes to stored statuses, says which statuses mean a restart and
 * which answers call for a fresh report, and copies survey pages into a fixed buffer with their
 * SSIDs converted.
 */
#include "protocol/command_answer_handler.h"

#include <algorithm>
#include <cstring>

#include "model/device_text.h"
#include "model/text_area.h"
#include "protocol/datagram.h"

std::optional<int> StatusFromAnswer(uint16_t type, uint8_t result) {
  switch (type) {
    case kMsgSetBridge:
      return result == 0 ? kStatusBridgeSuccess : kStatusBridgeFail;
    case kMsgReboot:
      if (result == 0) return kStatusRestarting;
      return std::nullopt;
    case kMsgFactoryReset:
      if (result == 0) return kStatusReseting;
      return std::nullopt;
    case kMsgUpgradeStatus:
      if (result == 0) return kStatusUpgradeWait;
      // upgrade_status: 0 is wait, 1 is fail, and any other byte, 2 or 255 alike, is success.
      return result == 1 ? kStatusUpgradeFail : kStatusUpgradeSuccess;
    case kMsgSetVlan:
      if (result == 0) return kStatusRestarting;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool StatusMeansRestart(int status) {
  return status == kStatusRestarting || status == kStatusReseting ||
         status == kStatusUpgradeSuccess;
}

bool AnswerCallsForReport(uint16_t type) {
  switch (type) {
    case kMsgSetName:
    case kMsgSetWireless:
    case kMsgSetRebootSchedule:
    case kMsgSetVlan:
    case kMsgSetBridge:
    case kMsgSetTransparentBridge:
    case kMsgSetTdma:
      return true;
    default:
      return false;
  }
}

ScanPage ReadScanPage(std::span<const uint8_t> payload) {
  ScanPage page;
  // A short payload leaves the rest zero; an empty one gives count 0 and a page that is not last.
  const std::size_t length = std::min(payload.size(), page.bytes.size());
  if (length > 0) std::memcpy(page.bytes.data(), payload.data(), length);
  const uint8_t packetCount = page.bytes[0];
  const uint8_t packetId = page.bytes[1];
  // The entry count is capped at 32, whatever the page claims.
  const std::size_t count = std::min<std::size_t>(page.bytes[2], kMaxScanPageEntries);
  for (std::size_t i = 0; i < count; ++i) {
    ConvertTextArea(
        &page.bytes[kScanPageHeaderSize + i * kScanEntrySize + offsetof(ScanEntry, ssid)]);
  }
  // A page count of 0 is never last; with count 3, id 2 is last.
  page.last = packetCount > 0 && packetId == packetCount - 1;
  return page;
}
