/*
 * Decodes one queued announcement into a DeviceEntry and hands it to the online list, which
 * decides whether the device is listed and already known. The version is always read. The other
 * fields are read only when the payload is longer than the version alone; otherwise they keep the
 * DeviceEntry defaults. An all-zero MAC or an unlisted device gets no answer.
 */
#include "protocol/announcement_handler.h"

#include <algorithm>
#include <cstring>

#include "model/text_area.h"
#include "protocol/record_fields.h"

namespace {

// Announcement payload layout.
constexpr std::size_t kVersionAt = 0;
// Byte offsets within the payload, after the 16-byte header.
constexpr std::size_t kWorkModeAt = 33;
constexpr std::size_t kModeButtonAt = 34;
constexpr std::size_t kUpTimeAt = 36;
constexpr std::size_t kNameAt = 40;
constexpr std::size_t kSsidAt = 73;
constexpr std::size_t kChannelAt = 106;
constexpr std::size_t kTransparentAt = 107;
constexpr std::size_t kTdmaAt = 108;
constexpr std::size_t kVersionOnlyLength = 33;
// 112 payload bytes, the part of the payload the queue keeps.
constexpr std::size_t kReadLength = kAnnouncementBytesRead - kDatagramHeaderSize;

// Little-endian: bytes 01 00 00 00 read as 1.
uint32_t ReadU32(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
         (uint32_t{at[3]} << 24);
}

}  // namespace

std::optional<AnnouncementAnswer> HandleAnnouncement(COnlineList& online,
                                                     const QueueRecord& record) {
  const DatagramHeader header = DecodeHeader(record.datagram);
  if (IsZeroMac(header)) return std::nullopt;
  // Fields past the header's length read as the record's zeros.
  const uint8_t* payload = record.datagram.data() + kDatagramHeaderSize;
  // length only decides whether the longer fields are read; the reads themselves take bytes from
  // the record directly.
  const std::size_t length = PayloadOf(record, header, kReadLength).size();

  DeviceEntry announced;
  announced.ip = SenderIpText(record);
  announced.mac = HeaderMacText(header);
  announced.model = header.model;
  std::memcpy(announced.version.data(), payload + kVersionAt, announced.version.size());
  // A payload of 33 bytes or fewer carries only the version.
  if (length > kVersionOnlyLength) {
    announced.work_mode = payload[kWorkModeAt];
    announced.mode_btn_status = payload[kModeButtonAt];
    announced.up_time = ReadU32(payload + kUpTimeAt);
    std::memcpy(announced.ap_name.data(), payload + kNameAt, announced.ap_name.size());
    // The name and SSID are converted in place after copying.
    ConvertTextArea(announced.ap_name.data());
    std::memcpy(announced.ssid.data(), payload + kSsidAt, announced.ssid.size());
    ConvertTextArea(announced.ssid.data());
    announced.channel = payload[kChannelAt];
    announced.bridge_transparent = payload[kTransparentAt];
    announced.tdmaEn = payload[kTdmaAt];
  }
  const AnnounceOutcome outcome = online.Announce(announced);
  if (!outcome.listed) return std::nullopt;
  // request_report is set when the list did not know the device as announced.
  return AnnouncementAnswer{{announced.ip, announced.mac}, !outcome.known};
}
