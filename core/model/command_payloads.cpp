/*
 * Builds the byte payloads of device commands, either by copying fixed ranges of an ap_info_stu
 * record byte for byte or by packing values a form supplies. The ranges start at offsetof
 * positions in the record, so a payload's layout follows the record's layout. The text areas
 * inside a copied range, such as the SSID and the bridge SSID, are re-encoded in place from the
 * local code page to the device's form. Every multi-byte number packed here is written least
 * significant byte first.
 */
#include "model/command_payloads.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/device_model.h"
#include "model/record_text.h"
#include "model/text_area.h"
#include "util/text_encoding.h"

namespace {

constexpr std::size_t kWirelessOffset = offsetof(ap_info_stu, rf_count);
constexpr std::size_t kScheduleOffset = offsetof(ap_info_stu, restart_en);
constexpr std::size_t kBridgeOffset = offsetof(ap_info_stu, bridge_work_mode);
// set_bridge is the bridge range followed by the 22-byte IP block, so the range is 326 - 22 = 304
// bytes.
constexpr std::size_t kBridgeBlockSize = kSetBridgePayloadSize - kSetIpPayloadSize;
constexpr std::size_t kVlanOffset = offsetof(ap_info_stu, vlan_en);

const uint8_t* RecordBytes(const ap_info_stu& device) {
  return reinterpret_cast<const uint8_t*>(&device);
}

// No bounds check: the caller must keep offset + size within sizeof(ap_info_stu).
CommandPayload Slice(const ap_info_stu& device, std::size_t offset, std::size_t size) {
  const uint8_t* bytes = RecordBytes(device) + offset;
  return CommandPayload(bytes, bytes + size);
}

// Rewrites the 33-byte area at `area` (text, then its length) with the text
// as the device expects it, cut to the area.
void PutDeviceText(uint8_t* area, std::string_view localText) {
  // The length byte sits right after the text bytes, at area[kTextAreaSize], and SetAreaText
  // zero-fills whatever the converted text leaves unused.
  SetAreaText(reinterpret_cast<char*>(area), kTextAreaSize, area[kTextAreaSize],
              LocalTextToDevice(localText));
}

// AreaText returns its own std::string, so the rewrite into the same bytes cannot overwrite the
// text while it is still being read.
void ConvertArea(uint8_t* area) {
  PutDeviceText(area,
                AreaText(reinterpret_cast<const char*>(area), kTextAreaSize, area[kTextAreaSize]));
}

void PutIp(uint8_t* at, const IpBytes& address) { std::memcpy(at, address.data(), address.size()); }

IpBytes IpAt(const uint8_t* at) {
  IpBytes address{};
  std::memcpy(address.data(), at, address.size());
  return address;
}

}  // namespace

IpBlock IpBlockOf(const ap_info_stu& device) {
  IpBlock block;
  block.ip_mode = device.ip_mode;
  block.ip = IpAt(device.ip);
  block.mask = IpAt(device.ip_mask);
  block.gateway = IpAt(device.ip_gateway);
  block.dns1 = IpAt(device.ip_dns1);
  block.dns2 = IpAt(device.ip_dns2);
  block.restart_flag = device.restart_flag;
  return block;
}

IpBlock MultiDeviceIpBlock(const IpBytes& ip, const IpBytes& mask, const IpBytes& gateway,
                           const IpBytes& dns1, const IpBytes& dns2) {
  return {1, ip, mask, gateway, dns1, dns2, 1};
}

// Layout: byte 0 is the mode, then five 4-byte addresses at offsets 1, 5, 9, 13 and 17, and byte
// 21 is the restart flag, 22 bytes in all.
CommandPayload SetIpPayload(const IpBlock& block) {
  CommandPayload payload(kSetIpPayloadSize);
  payload[0] = block.ip_mode;
  PutIp(&payload[1], block.ip);
  PutIp(&payload[5], block.mask);
  PutIp(&payload[9], block.gateway);
  PutIp(&payload[13], block.dns1);
  PutIp(&payload[17], block.dns2);
  payload[21] = block.restart_flag;
  return payload;
}

WirelessBlock WirelessBlockOf(const ap_info_stu& device) {
  WirelessBlock block;
  // Copies 328 bytes starting at rf_count, unconverted.
  std::memcpy(block.data(), RecordBytes(device) + kWirelessOffset, block.size());
  return block;
}

CommandPayload SetWirelessPayload(const WirelessBlock& block) {
  CommandPayload payload(block.begin(), block.end());
  // The SSID's index in the payload is its record offset minus the block's start, so the
  // conversion hits the same bytes the record held.
  ConvertArea(&payload[offsetof(ap_info_stu, ssid) - kWirelessOffset]);
  return payload;
}

CommandPayload SetWirelessPayload(const ap_info_stu& device) {
  return SetWirelessPayload(WirelessBlockOf(device));
}

CommandPayload SetRebootSchedulePayload(const ap_info_stu& device) {
  return Slice(device, kScheduleOffset, kSetRebootSchedulePayloadSize);
}

RebootSchedule RebootScheduleOf(const ap_info_stu& device) {
  return {device.restart_en, device.restart_type, device.restart_time};
}

CommandPayload SetRebootSchedulePayload(const RebootSchedule& schedule) {
  // Minutes go low byte first, for example 1410 (23:30) = 0x0582 becomes {enabled, days, 0x82,
  // 0x05}.
  return {schedule.enabled, schedule.days, static_cast<uint8_t>(schedule.minutes & 0xff),
          static_cast<uint8_t>(schedule.minutes >> 8)};
}

CommandPayload SetBridgePayload(const ap_info_stu& device, const IpBlock& ip) {
  CommandPayload payload = Slice(device, kBridgeOffset, kBridgeBlockSize);
  ConvertArea(&payload[offsetof(ap_info_stu, bridge_ssid) - kBridgeOffset]);
  // The IP block comes from the argument, not from the record's own IP fields, and is appended
  // after the bridge range for 304 + 22 = 326 bytes.
  const CommandPayload block = SetIpPayload(ip);
  payload.insert(payload.end(), block.begin(), block.end());
  return payload;
}

CommandPayload SetNamePayload(std::string_view localName) {
  CommandPayload payload(kSetNamePayloadSize);
  // The 33-byte payload is itself one text area, with its length byte last.
  PutDeviceText(payload.data(), localName);
  return payload;
}

CommandPayload SetVlanPayload(const ap_info_stu& device, bool alsoSetsIp) {
  return SetVlanPayload(VlanSectionOf(device), device.ap_type, alsoSetsIp);
}

VlanSection VlanSectionOf(const ap_info_stu& device) {
  VlanSection section;
  std::memcpy(section.data(), RecordBytes(device) + kVlanOffset, section.size());
  return section;
}

CommandPayload SetVlanPayload(const VlanSection& section, uint16_t apType, bool alsoSetsIp) {
  // The length depends on the model: 22 bytes for models with LAN VLANs (KT1000, KT1100),
  // otherwise 10, and an unknown code counts as KT100 and gets 10.
  CommandPayload payload(
      section.begin(),
      section.begin() + (DeviceModelOf(apType).HasLongVlanBlock() ? kSetVlanLongPayloadSize
                                                                  : kSetVlanShortPayloadSize));
  // Byte 8 is overwritten in the copy whatever the record held there.
  payload[kVlanRestartFlagAt] = alsoSetsIp ? 1 : 0;
  return payload;
}

CommandPayload SetTransparentBridgePayload(bool on) {
  CommandPayload payload(kSwitchPayloadSize);
  // Both switch payloads are 12 zero bytes with a single flag set: byte 0 here, byte 1 for TDMA.
  payload[0] = on ? 1 : 0;
  return payload;
}

CommandPayload SetTdmaPayload(bool on) {
  CommandPayload payload(kSwitchPayloadSize);
  payload[1] = on ? 1 : 0;
  return payload;
}

std::optional<CommandPayload> UpgradePayload(std::string_view fileName, uint32_t fileSize) {
  if (fileName.empty() || fileName.size() > kUpgradeNameMax) return std::nullopt;
  CommandPayload payload(kUpgradePayloadSize);
  // The name is copied raw, without code-page conversion. Since it is at most 255 bytes, at least
  // bytes 255..259 stay zero.
  std::memcpy(payload.data(), fileName.data(), fileName.size());
  // Bytes 261..263 stay zero.
  payload[260] = static_cast<uint8_t>(fileName.size());
  // For example, a size of 0x00012345 becomes bytes 264..267 = 45 23 01 00.
  for (int i = 0; i < 4; ++i) payload[264 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
  return payload;
}
