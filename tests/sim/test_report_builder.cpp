/*
 * Tests that the payload builders put each device field at the byte offset the program reads it
 * from. A full report is the packed `ap_info_stu` from byte 24 onward with the current up time
 * written in. Announcements and keepalives are shorter layouts that start with the version area.
 * `BuildDeviceDatagram` puts a 16-byte header in front of any payload.
 */
#include "sim/report_builder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/record_text.h"
#include "protocol/datagram.h"
#include "sim/population.h"

namespace {

// Reads a little-endian 32-bit value. The top byte is widened to `uint32_t` before the 24-bit
// shift, because a promoted `int` would overflow for bytes of 0x80 and up.
uint32_t U32At(const std::vector<uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

// In every layout tested here, a text area's length byte follows its 32-byte area: text at 30 with
// length at 62, or at 40 with length at 72.
std::string TextAt(const std::vector<uint8_t>& bytes, std::size_t area, std::size_t lengthAt) {
  return {reinterpret_cast<const char*>(bytes.data() + area), bytes[lengthAt]};
}

// A name in Chinese with an ASCII suffix makes the payloads carry multibyte text.
SimDevice SampleDevice() {
  PopulationPlan plan;
  plan.seed = 7;
  SimDevice device = GenerateDevice(plan, 5);
  SetAreaText(device.settings.ap_name, device.settings.ap_name_len, "北区基站-6");
  return device;
}

// The 756 payload bytes are record bytes 24 to 779. So payload offset 4 (up time) is record offset
// 28, and payload offset 9 (the IP) is record offset 33.
TEST(ReportBuilder, ReportIsTheRecordFromOffset24WithCurrentUpTime) {
  const SimDevice device = SampleDevice();
  const std::vector<uint8_t> payload = BuildReportPayload(device, 123456);
  ASSERT_EQ(payload.size(), 756u);
  ap_info_stu expected = device.settings;
  expected.up_time = 123456;
  EXPECT_EQ(0, std::memcmp(payload.data(), reinterpret_cast<const uint8_t*>(&expected) + 24, 756));
  // The fields the program reads at fixed payload offsets.
  EXPECT_EQ(U32At(payload, 4), 123456u);
  EXPECT_EQ(0, std::memcmp(payload.data() + 9, device.settings.ip, 4));
  EXPECT_EQ(TextAt(payload, 30, 62), "北区基站-6");
  EXPECT_EQ(TextAt(payload, 63, 95),
            std::string(device.settings.version, device.settings.version_len));
  EXPECT_EQ(payload[742], device.settings.bridge_transparent);
  EXPECT_EQ(payload[743], device.settings.tdmaEn);
}

// A claimed address replaces the settings IP at payload bytes 9 to 12.
TEST(ReportBuilder, ReportCarriesAClaimedAddress) {
  SimDevice device = SampleDevice();
  device.reportedIp = Ipv4{10, 77, 1, 1};
  const std::vector<uint8_t> payload = BuildReportPayload(device, 0);
  EXPECT_EQ((std::vector<uint8_t>(payload.begin() + 9, payload.begin() + 13)),
            (std::vector<uint8_t>{10, 77, 1, 1}));
}

// Layout: version 0 to 31 with length at 32, work mode 33, mode button 34, the given up time at
// 36, name 40/72, SSID 73/105, then channel, bridge flag and TDMA flag at 106 to 108.
TEST(ReportBuilder, AnnouncementLayout) {
  const SimDevice device = SampleDevice();
  const ap_info_stu& s = device.settings;
  const std::vector<uint8_t> payload = BuildAnnouncementPayload(device, 99);
  ASSERT_EQ(payload.size(), kAnnouncementPayloadSize);
  EXPECT_EQ(TextAt(payload, 0, 32), std::string(s.version, s.version_len));
  EXPECT_EQ(payload[33], s.work_mode);
  EXPECT_EQ(payload[34], s.mode_btn_status);
  EXPECT_EQ(U32At(payload, 36), 99u);
  EXPECT_EQ(TextAt(payload, 40, 72), "北区基站-6");
  EXPECT_EQ(TextAt(payload, 73, 105), std::string(s.ssid, s.ssid_len));
  EXPECT_EQ(payload[106], s.channel);
  EXPECT_EQ(payload[107], s.bridge_transparent);
  EXPECT_EQ(payload[108], s.tdmaEn);
}

// A short announcement holds 33 bytes: the 32-byte version area plus its length byte.
TEST(ReportBuilder, ShortAnnouncementHoldsOnlyTheVersionArea) {
  SimDevice device = SampleDevice();
  device.shortAnnouncement = true;
  const std::vector<uint8_t> payload = BuildAnnouncementPayload(device, 99);
  ASSERT_EQ(payload.size(), 33u);
  EXPECT_EQ(TextAt(payload, 0, 32),
            std::string(device.settings.version, device.settings.version_len));
}

TEST(ReportBuilder, KeepaliveLayout) {
  const SimDevice device = SampleDevice();
  // Four distinct bytes in the value show that the order written at offset 36 is little-endian.
  const std::vector<uint8_t> payload = BuildKeepalivePayload(device, 0x01020304);
  ASSERT_EQ(payload.size(), 40u);
  EXPECT_EQ(TextAt(payload, 0, 32),
            std::string(device.settings.version, device.settings.version_len));
  EXPECT_EQ(U32At(payload, 36), 0x01020304u);
}

// A 16-byte header before the 40-byte payload gives 56 bytes. Model 266 is 0x010A, so both of its
// header bytes are checked.
TEST(ReportBuilder, DatagramHeaderCarriesModelMacAndLength) {
  SimDevice device = SampleDevice();
  device.settings.ap_type = 266;
  const std::vector<uint8_t> payload(40, 0xab);
  const std::vector<uint8_t> datagram = BuildDeviceDatagram(device, kMsgKeepalive, payload);
  ASSERT_EQ(datagram.size(), 56u);
  EXPECT_EQ(datagram[0], 0x86);
  EXPECT_EQ(datagram[1], 0x19);
  EXPECT_EQ(datagram[2] | (datagram[3] << 8), 266);
  EXPECT_EQ(datagram[4] | (datagram[5] << 8), kMsgKeepalive);
  EXPECT_EQ(datagram[6], 0);  // only the program addresses datagrams
  EXPECT_EQ(0, std::memcmp(datagram.data() + 8, device.mac.data(), 6));
  EXPECT_EQ(datagram[14] | (datagram[15] << 8), 40);
  EXPECT_EQ(datagram[16], 0xab);
}

}  // namespace
