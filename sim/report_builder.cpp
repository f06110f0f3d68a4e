/*
 * Builds the little-endian bytes of a device's datagrams from a SimDevice and an up time supplied
 * by the caller. BuildDeviceDatagram wraps any payload in the header. The three payload builders
 * fill fixed offsets with the helpers below. The full report instead copies the raw bytes of the
 * settings record.
 */
#include "sim/report_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "protocol/datagram.h"

namespace {

// Writes low byte first, so 0x1234 becomes 34 12.
void PutU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xff);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The version text fills the area from 0, and its length byte sits at 32, capped at 32 however
// large version_len is.
void CopyVersionArea(const SimDevice& device, uint8_t* at) {
  std::memcpy(at, device.settings.version, sizeof device.settings.version);
  at[32] = std::min<uint8_t>(device.settings.version_len, 32);
}

// The report is the record's own bytes, whose integers must already be
// little-endian.
static_assert(std::endian::native == std::endian::little);

}  // namespace

// The buffer starts zeroed, so bytes 6-7 (`addressed`) stay 0. A payload longer than
// kMaxPayloadSize is cut, and the length at 14 gives the cut size.
std::vector<uint8_t> BuildDeviceDatagram(const SimDevice& device, uint16_t type,
                                         std::span<const uint8_t> payload) {
  const std::size_t length = std::min(payload.size(), kMaxPayloadSize);
  std::vector<uint8_t> datagram(kDatagramHeaderSize + length, 0);
  uint8_t* p = datagram.data();
  PutU16(p, kDatagramMagic);
  PutU16(p + 2, device.settings.ap_type);
  PutU16(p + 4, type);
  std::memcpy(p + 8, device.mac.data(), device.mac.size());
  PutU16(p + 14, static_cast<uint16_t>(length));
  std::copy_n(payload.begin(), length, p + kDatagramHeaderSize);
  return datagram;
}

std::vector<uint8_t> BuildAnnouncementPayload(const SimDevice& device, uint32_t upTime) {
  // The short form stops after the version area's length byte; 33 bytes in all.
  if (device.shortAnnouncement) {
    std::vector<uint8_t> payload(kShortAnnouncementPayloadSize, 0);
    CopyVersionArea(device, payload.data());
    return payload;
  }
  const ap_info_stu& s = device.settings;
  std::vector<uint8_t> payload(kAnnouncementPayloadSize, 0);
  uint8_t* p = payload.data();
  CopyVersionArea(device, p);
  p[33] = s.work_mode;
  p[34] = s.mode_btn_status;
  PutU32(p + 36, upTime);
  std::memcpy(p + 40, s.ap_name, 32);
  p[72] = std::min<uint8_t>(s.ap_name_len, 32);
  std::memcpy(p + 73, s.ssid, 32);
  p[105] = std::min<uint8_t>(s.ssid_len, 32);
  p[106] = s.channel;
  p[107] = s.bridge_transparent;
  p[108] = s.tdmaEn;
  return payload;
}

// Edits a copy, so the device's own settings keep their stored up time and address. Only the slice
// from kReportPayloadOffset to the record's end is sent. It relies on the little-endian assertion
// above.
std::vector<uint8_t> BuildReportPayload(const SimDevice& device, uint32_t upTime) {
  ap_info_stu record = device.settings;
  record.up_time = upTime;  // little-endian host, as on the wire
  if (device.reportedIp) std::memcpy(record.ip, device.reportedIp->data(), 4);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return {bytes + kReportPayloadOffset, bytes + kDeviceRecordSize};
}

// Bytes 33-35 stay zero; the keepalive has no mode fields.
std::vector<uint8_t> BuildKeepalivePayload(const SimDevice& device, uint32_t upTime) {
  std::vector<uint8_t> payload(kKeepalivePayloadSize, 0);
  CopyVersionArea(device, payload.data());
  PutU32(payload.data() + 36, upTime);
  return payload;
}
