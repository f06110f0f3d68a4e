// The configuration and control commands as the simulated devices carry them
// out: the answer datagram each sends, and what its next report says.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "model/command_payloads.h"
#include "model/scan_entry.h"
#include "operations/management_save.h"
#include "protocol/datagram.h"
#include "sim/device_commands.h"
#include "sim/outbox.h"
#include "sim/population.h"
#include "sim/simulator.h"

namespace {

using namespace std::chrono_literals;

// One datagram the simulator sent. It holds the sender's address text, the destination address and
// its port in host order, the type taken from header bytes 4 and 5, and the bytes after the
// header.
struct Sent {
  std::string from;
  std::string to;
  uint16_t port;
  uint16_t type;
  std::vector<uint8_t> payload;
};

class RecordingOutbox : public Outbox {
 public:
  // The type is read little-endian: header bytes 0x34 and 0x12 give 0x1234. The payload is
  // whatever follows kDatagramHeaderSize.
  void Send(const Ipv4& from, const sockaddr_in& to, std::span<const uint8_t> datagram) override {
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &to.sin_addr, text, sizeof text);
    sent.push_back({Ipv4Text(from),
                    text,
                    ntohs(to.sin_port),
                    static_cast<uint16_t>(datagram[4] | (datagram[5] << 8)),
                    {datagram.begin() + kDatagramHeaderSize, datagram.end()}});
  }
  // Returns everything recorded and leaves sent empty, so each check sees only what was sent since
  // the last take.
  std::vector<Sent> TakeSent() { return std::exchange(sent, {}); }
  std::vector<Sent> sent;
};

struct FetchCall {
  std::size_t device;
  std::string from;
  std::string server;
  uint16_t port;
  std::string file;
  uint64_t maxBytes;
};

// Records each fetch and cancel instead of moving a file. Tests end a fetch themselves through
// OnFetchDone.
class FakeFetcher : public FirmwareFetcher {
 public:
  void Fetch(std::size_t device, const Ipv4& from, const sockaddr_in& server,
             const std::string& file, uint64_t maxBytes) override {
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &server.sin_addr, text, sizeof text);
    calls.push_back({device, Ipv4Text(from), text, ntohs(server.sin_port), file, maxBytes});
  }
  void Cancel(std::size_t device) override { cancelled.push_back(device); }
  std::vector<FetchCall> calls;
  std::vector<std::size_t> cancelled;
};

sockaddr_in Peer(const char* ip, uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  inet_pton(AF_INET, ip, &peer.sin_addr);
  return peer;
}

// Bytes 0 and 1 are 0x86 0x19, byte 4 is the type, byte 6 is 1, bytes 8 to 13 are the target MAC,
// and bytes 14 and 15 are the payload length, little-endian. Byte 5 stays 0, so only types below
// 256 fit. For example, a 33-byte payload sets byte 14 to 33 and byte 15 to 0.
std::vector<uint8_t> Command(uint16_t type, const MacAddress& mac,
                             const std::vector<uint8_t>& payload = {}) {
  std::vector<uint8_t> datagram(kDatagramHeaderSize + payload.size(), 0);
  datagram[0] = 0x86;
  datagram[1] = 0x19;
  datagram[4] = static_cast<uint8_t>(type);
  datagram[6] = 1;
  std::memcpy(datagram.data() + 8, mac.data(), 6);
  datagram[14] = static_cast<uint8_t>(payload.size());
  datagram[15] = static_cast<uint8_t>(payload.size() >> 8);
  std::copy(payload.begin(), payload.end(), datagram.begin() + kDatagramHeaderSize);
  return datagram;
}

// Record bytes from a report payload (which starts at record offset 24).
std::vector<uint8_t> RecordBytes(const std::vector<uint8_t>& report, std::size_t offset,
                                 std::size_t size) {
  // Record offset 54, for example, is payload index 30, so record offsets below 24 cannot be asked
  // for.
  return {report.begin() + (offset - 24), report.begin() + (offset - 24 + size)};
}

uint32_t U32(const uint8_t* at) {
  // The top byte is widened to uint32_t first, so that shifting a value of 128 or more by 24 is
  // not done in signed int.
  return at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t{at[3]} << 24);
}

std::vector<uint8_t> Pattern(std::size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // The bytes are distinct and wrap modulo 256: seed 3 gives 3, 10, 17 and so on. An echoed or
  // stored block can then be matched byte for byte.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

std::vector<uint8_t> IpBlock(Ipv4 ip, uint8_t restart) {
  std::vector<uint8_t> block = {1, ip[0], ip[1], ip[2], ip[3], 255, 255, 0, 0, 10, 77,
                                0, 254,   8,     8,     8,     8,   1,   1, 1, 1,  restart};
  return block;
}

// Send delivers every command to this group address, and the device is chosen by the MAC in the
// header.
const Ipv4 kGroup{239, 255, 255, 250};

class DeviceCommandsTest : public ::testing::Test {
 protected:
  // Device 1 becomes model 10, which takes the long VLAN form. Device 2 gets a factory address
  // different from its current one, so a factory reset's move can be seen. With no keepalive
  // period, Tick sends only the announcements of devices coming back. A reboot at 100s returns at
  // 103s, and an upgrade that is fetched at 2s ends at 7s.
  DeviceCommandsTest() {
    PopulationPlan plan;
    plan.count = 3;
    auto devices = GeneratePopulation(plan);
    devices[1].settings.ap_type = 10;
    devices[2].factoryIp = Ipv4{10, 77, 200, 1};
    options.keepalivePeriod = 0s;
    options.restartTime = 3s;
    options.upgradeTime = 5s;
    sim = std::make_unique<Simulator>(devices, options, outbox, start, &fetcher);
  }
  const SimDevice& Device(std::size_t i) const { return sim->Devices()[i]; }
  // The current address, which set_ip, set_bridge and a factory reset change.
  std::string Ip(std::size_t i) const { return Ipv4Text(DeviceIp(Device(i))); }
  void Send(uint16_t type, std::size_t device, const std::vector<uint8_t>& payload = {},
            SimClock::duration at = 0s) {
    // Every command comes from pc at start plus at.
    sim->OnCommand(Command(type, Device(device).mac, payload), pc, kGroup, start + at);
  }
  // The device's full report, as the program would ask for it now.
  std::vector<uint8_t> Report(std::size_t device, SimClock::duration at = 0s) {
    // Clears the outbox first so that only the reply is counted. A device that gives no single
    // answer, such as one that is restarting, gives an empty report.
    outbox.sent.clear();
    Send(kMsgDeviceInfo, device, {}, at);
    if (outbox.sent.size() != 1) return {};
    return outbox.TakeSent()[0].payload;
  }
  std::string Ask(const std::string& line) {
    bool quit = false;
    // The quit flag is ignored; only the reply text is wanted.
    return sim->Control(line, quit);
  }
  // The single answer sent, checked to come from `from` to the program's port 9788.
  Sent OnlyAnswer(const std::string& from, uint16_t type) {
    const auto sent = outbox.TakeSent();
    EXPECT_EQ(sent.size(), 1u);
    // An empty Sent makes the caller's comparison fail without indexing an empty vector.
    if (sent.empty()) return {};
    EXPECT_EQ(sent[0].from, from);
    EXPECT_EQ(sent[0].to, "10.77.0.1");
    EXPECT_EQ(sent[0].port, kReplyPort);
    EXPECT_EQ(sent[0].type, type);
    return sent[0];
  }

  // Fixed once, so every time in the tests is an offset from it.
  SimClock::time_point start = SimClock::now();
  SimulatorOptions options;
  RecordingOutbox outbox;
  FakeFetcher fetcher;
  std::unique_ptr<Simulator> sim;
  // Answers are not sent back to this source port; OnlyAnswer expects kReplyPort.
  sockaddr_in pc = Peer("10.77.0.1", 9787);
};

TEST_F(DeviceCommandsTest, EchoedCommandsReachTheNextReport) {
  struct Case {
    uint16_t type;
    std::vector<uint8_t> payload;
    std::size_t recordOffset;  // where the report shows the change
    std::vector<uint8_t> expectInRecord;
  };
  // A name block is the text followed by its byte length at index 32. "塔楼-北" is 3+3+1+3 = 10 bytes
  // in UTF-8, so index 32 holds 10.
  std::vector<uint8_t> name(33, 0);
  const std::string chinese = "塔楼-北";
  std::memcpy(name.data(), chinese.data(), chinese.size());
  name[32] = static_cast<uint8_t>(chinese.size());
  const auto wireless = Pattern(328, 3);
  std::vector<uint8_t> transparentOn(12, 0);
  transparentOn[0] = 1;
  std::vector<uint8_t> tdmaOn(12, 0);
  tdmaOn[1] = 1;
  // For the two switches, only one byte of the 12-byte payload reaches the record: byte 0 of
  // set_transparent_bridge at offset 766, and byte 1 of set_tdma at 767.
  const std::vector<Case> cases = {
      {kMsgSetName, name, 54, name},
      {kMsgSetWireless, wireless, 124, wireless},
      {kMsgSetRebootSchedule, {1, 2, 0x2c, 0x01}, 120, {1, 2, 0x2c, 0x01}},
      {kMsgSetTransparentBridge, transparentOn, 766, {1}},
      {kMsgSetTdma, tdmaOn, 767, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Send(c.type, 0, c.payload);
    EXPECT_EQ(OnlyAnswer(Ip(0), c.type).payload, c.payload);
    EXPECT_EQ(RecordBytes(Report(0), c.recordOffset, c.expectInRecord.size()), c.expectInRecord);
  }
  // Switching off again, and the announcement carries the switches and the name.
  Send(kMsgSetTdma, 0, std::vector<uint8_t>(12, 0));
  outbox.sent.clear();
  sim->OnSearch(Peer("10.77.0.1", 9786), start);
  const auto announcement = outbox.TakeSent()[0].payload;
  // Transparent bridging is still on, because the all-zero set_tdma payload changed only the TDMA
  // switch in byte 108.
  EXPECT_EQ(announcement[107], 1);
  EXPECT_EQ(announcement[108], 0);
  // The announcement carries the name at bytes 40 to 71 and its length at byte 72.
  EXPECT_EQ(std::string(announcement.begin() + 40, announcement.begin() + 40 + announcement[72]),
            chinese);
  // A payload shorter than the command's is left unanswered and unapplied.
  Send(kMsgSetRebootSchedule, 0, {9, 9});
  EXPECT_TRUE(outbox.sent.empty());
  // The schedule still starts with the 1 from the earlier case.
  EXPECT_EQ(RecordBytes(Report(0), 120, 1)[0], 1);
}

TEST_F(DeviceCommandsTest, VlanAnswersWithAResultAndRestartsWhenAsked) {
  auto vlan = Pattern(22, 40);
  // Byte 8 is the restart flag, and clearing it keeps the device up.
  vlan[8] = 0;
  const auto before = Report(1);
  Send(kMsgSetVlan, 1, vlan);
  EXPECT_EQ(OnlyAnswer(Ip(1), kMsgSetVlan).payload, std::vector<uint8_t>{0});
  const auto after = Report(1);
  EXPECT_EQ(RecordBytes(after, 756, 8), std::vector<uint8_t>(vlan.begin(), vlan.begin() + 8));
  // Bytes 0 to 7 land at offset 756, and the device's own byte at 764 is kept.
  EXPECT_EQ(RecordBytes(after, 764, 1), RecordBytes(before, 764, 1));  // the restart byte
  // Model 10 takes the long form.
  EXPECT_EQ(RecordBytes(after, 766, 12), std::vector<uint8_t>(vlan.begin() + 10, vlan.end()));
  // Another model takes only the first ten bytes.
  const auto otherBefore = Report(0);
  Send(kMsgSetVlan, 0, vlan);
  outbox.sent.clear();
  // Device 0 is not model 10, so its 766 to 777 stay as they were.
  EXPECT_EQ(RecordBytes(Report(0), 766, 12), RecordBytes(otherBefore, 766, 12));

  vlan[8] = 1;
  Send(kMsgSetVlan, 1, vlan, 10s);
  EXPECT_EQ(OnlyAnswer(Ip(1), kMsgSetVlan).payload, std::vector<uint8_t>{0});
  // With the flag set at 10s, the device is silent at 11s and announces itself at 13s, after
  // restartTime.
  EXPECT_TRUE(Report(1, 11s).empty());  // restarting
  sim->Tick(start + 13s);
  const auto back = outbox.TakeSent();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].type, kMsgDiscover);
  EXPECT_EQ(back[0].port, kAnnouncePort);

  Send(kMsgSetVlan, 1, {1, 2, 3}, 14s);
  // A three-byte payload is answered with result 1 and is not applied.
  EXPECT_EQ(OnlyAnswer(Ip(1), kMsgSetVlan).payload, std::vector<uint8_t>{1});
}

// A management dialog's save, as the program builds it, changes every field
// its messages carry, and the next report has each of them back.
TEST_F(DeviceCommandsTest, AManagementSaveIsReportedBackFieldByField) {
  // Device 1 is the model-10 device set up in the fixture.
  const std::size_t kt1000 = 1;
  ap_info_stu edited = Device(kt1000).settings;
  SetAreaText(edited.ap_name, edited.ap_name_len, "北塔 mast-2");
  edited.restart_en = 1;
  edited.restart_type = 0x22;
  edited.restart_time = 210;
  edited.rf_en = 1;
  edited.country_code = 1;
  edited.network_mode = 2;
  edited.bandwidth = 3;
  edited.channel = 36;
  edited.tx_power = 19;
  edited.ssid_hide = 1;
  SetAreaText(edited.ssid, edited.ssid_len, "south-link");
  edited.secure_mode = 5;
  edited.wpa_radius_port = 1645;
  SetAreaText(edited.wpa_key, edited.wpa_key_len, "radius-secret");
  edited.vlan_en = 1;
  edited.vlan_id = 7;
  edited.vlan_id_wlan = 8;
  edited.vlan_id_lan = 9;
  edited.bridge_transparent = 1;
  edited.tdmaEn = 1;
  edited.vlan_pvid = 10;
  edited.vlan_id_lan3 = 11;
  edited.vlan_id_lan4 = 12;
  edited.ip_mode = 1;
  edited.ip[3] = 77;
  edited.ip_dns2[3] = 9;

  ManagementConfiguration save;
  save.device = {Ip(kt1000), MacAddressText(Device(kt1000).mac), edited.ap_type};
  save.name = AreaText(edited.ap_name, edited.ap_name_len);
  save.wireless = WirelessBlockOf(edited);
  save.schedule = RebootScheduleOf(edited);
  save.vlan = VlanSectionOf(edited);
  // Alone, so that set_vlan asks for no restart and the address moves at once.
  ManagementConfiguration move;
  move.device = save.device;
  move.ip = IpBlockOf(edited);
  // The save's messages go first and the address move goes last, so every earlier message still
  // reaches the device at its old address.
  for (const ManagementConfiguration& configuration : {save, move}) {
    for (const ManagementMessage& message : ManagementMessages(configuration)) {
      Send(message.type, kt1000, message.payload);
    }
  }
  ASSERT_EQ(Ip(kt1000), IpText(edited.ip));
  const std::vector<uint8_t> report = Report(kt1000);
  // The edited record's own bytes are the expected values. This assumes the report lays the record
  // out as ap_info_stu does in memory.
  const auto* expected = reinterpret_cast<const uint8_t*>(&edited);
  const auto bytes = [&](std::size_t offset, std::size_t size) {
    return std::vector<uint8_t>(expected + offset, expected + offset + size);
  };
  // The address block but its restart byte, the name, schedule and wireless
  // settings, and the VLAN section but its restart byte.
  for (const auto& [offset, size] : std::vector<std::pair<std::size_t, std::size_t>>{
           {32, 21}, {54, 33}, {120, 4}, {124, 328}, {756, 8}, {765, 13}}) {
    // {765, 13} covers 765 to 777, which includes the transparent-bridge and TDMA bytes at 766 and
    // 767.
    EXPECT_EQ(RecordBytes(report, offset, size), bytes(offset, size)) << offset;
  }
}

TEST_F(DeviceCommandsTest, SetIpIsAnsweredFromTheOldAddressThenTheDeviceMoves) {
  const std::string old = Ip(0);
  const auto block = IpBlock({10, 77, 50, 5}, 0);
  Send(kMsgSetIp, 0, block);
  // The echo comes from the old address, then an announcement comes from the new one.
  const auto sent = outbox.TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].from, old);
  EXPECT_EQ(sent[0].type, kMsgSetIp);
  EXPECT_EQ(sent[0].payload, block);
  EXPECT_EQ(sent[1].from, "10.77.50.5");
  EXPECT_EQ(sent[1].type, kMsgDiscover);
  EXPECT_EQ(sent[1].port, kAnnouncePort);
  const auto report = Report(0);
  // The record holds the block without its trailing restart byte.
  EXPECT_EQ(RecordBytes(report, 32, 21), std::vector<uint8_t>(block.begin(), block.end() - 1));
  // Commands sent to the new address reach it.
  outbox.sent.clear();
  // A command sent straight to the new unicast address is heard there as well.
  sim->OnCommand(Command(kMsgDeviceInfo, MacAddress{}), pc, Ipv4{10, 77, 50, 5}, start);
  EXPECT_EQ(OnlyAnswer("10.77.50.5", kMsgDeviceInfo).type, kMsgDeviceInfo);

  // With the restart byte the device announces itself only once back.
  Send(kMsgSetIp, 0, IpBlock({10, 77, 50, 6}, 1), 20s);
  EXPECT_EQ(OnlyAnswer("10.77.50.5", kMsgSetIp).type, kMsgSetIp);
  // With restartTime 3s, the device stays silent at 22s and is back at 23s.
  sim->Tick(start + 22s);
  EXPECT_TRUE(outbox.sent.empty());
  sim->Tick(start + 23s);
  const auto back = outbox.TakeSent();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].from, "10.77.50.6");

  // An unusable address is echoed but not taken.
  Send(kMsgSetIp, 0, IpBlock({0, 0, 0, 0}, 0), 30s);
  EXPECT_EQ(OnlyAnswer("10.77.50.6", kMsgSetIp).type, kMsgSetIp);
  EXPECT_EQ(Ip(0), "10.77.50.6");
}

TEST_F(DeviceCommandsTest, SetBridgeMakesAStationOfTheGivenAccessPoint) {
  const std::string old = Ip(0);
  auto payload = Pattern(304, 11);
  payload[0] = 1;  // the peer's operation mode
  const uint8_t ap[6] = {0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
  std::memcpy(payload.data() + 1, ap, 6);
  const auto block = IpBlock({10, 77, 60, 1}, 0);
  // The payload is 304 bytes (the peer's mode, the AP MAC at 1 to 6, then pattern bytes) followed
  // by the 22-byte address block, 326 bytes in all.
  payload.insert(payload.end(), block.begin(), block.end());
  Send(kMsgSetBridge, 0, payload);
  auto sent = outbox.TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].from, old);
  // Result 0 comes from the old address, followed by the announcement from the new one.
  EXPECT_EQ(sent[0].payload, std::vector<uint8_t>{0});
  EXPECT_EQ(sent[1].from, "10.77.60.1");
  const auto report = Report(0);
  // Payload index 0 is record offset 24, the work mode.
  EXPECT_EQ(report[0], kStationWorkMode);
  // 452 + 304 = 756, so the bridge block fills the record right up to the VLAN section.
  EXPECT_EQ(RecordBytes(report, 452, 304),
            std::vector<uint8_t>(payload.begin(), payload.begin() + 304));
  EXPECT_EQ(RecordBytes(report, 33, 4), (std::vector<uint8_t>{10, 77, 60, 1}));

  EXPECT_EQ(Ask("refuse " + MacAddressText(Device(1).mac) + " set_bridge"), "ok");
  const std::string other = Ip(1);
  Send(kMsgSetBridge, 1, payload);
  // A refused set_bridge answers 1 and changes neither the address nor the mode.
  EXPECT_EQ(OnlyAnswer(other, kMsgSetBridge).payload, std::vector<uint8_t>{1});
  EXPECT_EQ(Ip(1), other);
  const uint8_t modeBefore = Device(1).settings.work_mode;
  EXPECT_EQ(Report(1)[0], modeBefore);
}

TEST_F(DeviceCommandsTest, RebootGoesQuietAndComesBackWithAFreshUpTime) {
  // Record offset 28 holds the up time, which is the start value plus the 100 seconds elapsed.
  const uint32_t upBefore = U32(Report(0, 100s).data() + 4);
  EXPECT_EQ(upBefore, Device(0).upTimeAtStart + 100);
  Send(kMsgReboot, 0, {}, 100s);
  EXPECT_EQ(OnlyAnswer(Ip(0), kMsgReboot).payload, std::vector<uint8_t>{0});
  // Quiet while restarting: no report, no announcement.
  EXPECT_TRUE(Report(0, 101s).empty());
  sim->OnSearch(Peer("10.77.0.1", 9786), start + 101s);
  for (const Sent& s : outbox.TakeSent()) EXPECT_NE(s.from, Ip(0));
  sim->Tick(start + 103s);
  const auto back = outbox.TakeSent();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].type, kMsgDiscover);
  EXPECT_EQ(back[0].to, "10.77.0.1");
  // The fresh announcement shows up time 0, and the report at 110s shows 7, that is 110 - 103.
  EXPECT_EQ(U32(back[0].payload.data() + 36), 0u);
  EXPECT_EQ(U32(Report(0, 110s).data() + 4), 7u);
  // A reboot during the restart is not heard.
  Send(kMsgReboot, 0, {}, 120s);
  outbox.sent.clear();
  EXPECT_EQ(Ask("refuse all reboot"), "ok");
  Send(kMsgReboot, 0, {}, 130s);
  // No Tick has run since the reboot at 120s, so device 0 still hears nothing, refusal or not.
  EXPECT_TRUE(outbox.sent.empty());  // still restarting from 120s
  Send(kMsgReboot, 1, {}, 130s);
  EXPECT_EQ(OnlyAnswer(Ip(1), kMsgReboot).payload, std::vector<uint8_t>{1});
  EXPECT_FALSE(Report(1, 131s).empty());  // refused: no restart
}

TEST_F(DeviceCommandsTest, FactoryResetBringsBackTheFactorySettingsAndAddress) {
  const std::vector<uint8_t> original = Report(2);
  std::vector<uint8_t> name(33, 0);
  name[0] = 'x';
  name[32] = 1;
  Send(kMsgSetName, 2, name);
  Send(kMsgSetIp, 2, IpBlock({10, 77, 70, 7}, 0));
  outbox.sent.clear();
  Send(kMsgFactoryReset, 2);
  // The reset is answered from the address set just before.
  EXPECT_EQ(OnlyAnswer("10.77.70.7", kMsgFactoryReset).payload, std::vector<uint8_t>{0});
  sim->Tick(start + 3s);
  const auto back = outbox.TakeSent();
  ASSERT_EQ(back.size(), 1u);
  // Back at 3s from the factory address, with the original name.
  EXPECT_EQ(back[0].from, "10.77.200.1");
  const auto report = Report(2, 3s);
  EXPECT_EQ(RecordBytes(report, 54, 33), RecordBytes(original, 54, 33));
  EXPECT_EQ(RecordBytes(report, 33, 4), (std::vector<uint8_t>{10, 77, 200, 1}));
}

TEST_F(DeviceCommandsTest, SiteSurveySpreadsTheNeighboursOverPagesOf32) {
  EXPECT_EQ(Ask("neighbours " + MacAddressText(Device(0).mac) + " 70"), "ok");
  Send(kMsgSiteSurvey, 0);
  const auto pages = outbox.TakeSent();
  ASSERT_EQ(pages.size(), 3u);
  std::set<std::vector<uint8_t>> macs;
  // 70 neighbours are split into pages of 32, 32 and 6. Each page is 3 header bytes plus 44 bytes
  // per entry, so a full page is 1411 bytes.
  const uint8_t counts[] = {32, 32, 6};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto& p = pages[i].payload;
    EXPECT_EQ(pages[i].type, kMsgSiteSurvey);
    EXPECT_EQ(pages[i].port, kReplyPort);
    ASSERT_EQ(p.size(), 3u + 44u * counts[i]);
    // The first byte equals the page count: 3 here, and 1 when there are no neighbours.
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], i);
    EXPECT_EQ(p[2], counts[i]);
    for (std::size_t e = 0; e < p[2]; ++e) {
      ScanEntry entry;
      std::memcpy(&entry, p.data() + 3 + e * 44, 44);
      macs.insert({entry.mac, entry.mac + 6});
      EXPECT_LE(entry.ssid_len, 32);
      EXPECT_LT(entry.signal, 0);
      // The SSID ends on a character boundary: no lead byte without its continuation.
      const std::string ssid(entry.ssid, entry.ssid_len);
      // A lead byte of 0xf0 or more needs 3 continuation bytes, 0xe0 or more needs 2, and 0xc0 or
      // more needs 1. Each continuation byte has top bits 10. If need is still above 0 at the end,
      // a character was cut.
      std::size_t need = 0;
      for (unsigned char c : ssid) {
        if (need > 0) {
          EXPECT_EQ(c & 0xc0, 0x80);
          --need;
        } else if (c >= 0xc0) {
          need = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
        }
      }
      EXPECT_EQ(need, 0u) << ssid;
    }
  }
  EXPECT_EQ(macs.size(), 70u);
  // The same neighbours the next time; none give one empty last page.
  Send(kMsgSiteSurvey, 0);
  // The same neighbours give a byte-identical last page.
  EXPECT_EQ(outbox.TakeSent()[2].payload, pages[2].payload);
  EXPECT_EQ(Ask("neighbours all 0"), "ok");
  Send(kMsgSiteSurvey, 1);
  // No neighbours still give one page: a page count of 1, index 0, and count 0.
  EXPECT_EQ(OnlyAnswer(Ip(1), kMsgSiteSurvey).payload, (std::vector<uint8_t>{1, 0, 0}));
}

std::vector<uint8_t> UpgradePayload(const std::string& file, uint32_t size) {
  // The file name starts at 0, its length is at 260, and the size is little-endian at 264 to 267.
  // For example, 123456 = 0x0001E240 is stored as 0x40 0xE2 0x01 0x00.
  std::vector<uint8_t> payload(268, 0);
  std::memcpy(payload.data(), file.data(), file.size());
  payload[260] = static_cast<uint8_t>(file.size());
  for (int i = 0; i < 4; ++i) payload[264 + i] = static_cast<uint8_t>(size >> (8 * i));
  return payload;
}

TEST_F(DeviceCommandsTest, UpgradeFetchesTheFileAndReportsItsPhases) {
  options.tftpPort = 6969;
  // The simulator is rebuilt from the current devices so that the new TFTP port takes effect.
  sim = std::make_unique<Simulator>(sim->Devices(), options, outbox, start, &fetcher);
  const auto payload = UpgradePayload("fw-2.1.bin", 123456);
  Send(kMsgUpgrade, 0, payload);
  EXPECT_EQ(OnlyAnswer(Ip(0), kMsgUpgrade).payload, payload);
  ASSERT_EQ(fetcher.calls.size(), 1u);
  EXPECT_EQ(fetcher.calls[0].device, 0u);
  EXPECT_EQ(fetcher.calls[0].from, Ip(0));
  EXPECT_EQ(fetcher.calls[0].server, "10.77.0.1");
  EXPECT_EQ(fetcher.calls[0].port, 6969);
  EXPECT_EQ(fetcher.calls[0].file, "fw-2.1.bin");
  EXPECT_EQ(fetcher.calls[0].maxBytes, 123456u);
  // The program's retransmission while the fetch runs starts nothing new.
  Send(kMsgUpgrade, 0, payload);
  EXPECT_EQ(OnlyAnswer(Ip(0), kMsgUpgrade).type, kMsgUpgrade);
  EXPECT_EQ(fetcher.calls.size(), 1u);

  sim->OnFetchDone(0, true, 123456, start + 2s);
  // Status 0 when the fetched size matches. Status 2 comes 5 seconds later at 7s, and the device
  // is back at 10s, after restartTime.
  EXPECT_EQ(OnlyAnswer(Ip(0), kMsgUpgradeStatus).payload, std::vector<uint8_t>{0});
  Send(kMsgUpgradeQuery, 0, {}, 3s);
  EXPECT_TRUE(OnlyAnswer(Ip(0), kMsgUpgradeQuery).payload.empty());
  sim->Tick(start + 6s);
  EXPECT_TRUE(outbox.sent.empty());
  sim->Tick(start + 7s);
  EXPECT_EQ(OnlyAnswer(Ip(0), kMsgUpgradeStatus).payload, std::vector<uint8_t>{2});
  EXPECT_TRUE(Report(0, 8s).empty());  // restarting
  sim->Tick(start + 10s);
  EXPECT_EQ(outbox.TakeSent().size(), 1u);  // back, announcing itself
}

TEST_F(DeviceCommandsTest, UpgradeFailsOnAWrongSizeAMissingFileOrARefusal) {
  Send(kMsgUpgrade, 0, UpgradePayload("fw.bin", 1000));
  outbox.sent.clear();
  sim->OnFetchDone(0, true, 999, start + 1s);
  // 999 fetched bytes against an announced 1000 give status 1, and the device stays up.
  EXPECT_EQ(OnlyAnswer(Ip(0), kMsgUpgradeStatus).payload, std::vector<uint8_t>{1});
  EXPECT_FALSE(Report(0, 2s).empty());  // stays up

  Send(kMsgUpgrade, 1, UpgradePayload("missing.bin", 1000));
  outbox.sent.clear();
  sim->OnFetchDone(1, false, 0, start + 1s);
  EXPECT_EQ(OnlyAnswer(Ip(1), kMsgUpgradeStatus).payload, std::vector<uint8_t>{1});
  // A late end of a fetch that is no longer running changes nothing.
  sim->OnFetchDone(1, true, 1000, start + 2s);
  EXPECT_TRUE(outbox.sent.empty());

  EXPECT_EQ(Ask("refuse " + MacAddressText(Device(2).mac) + " upgrade"), "ok");
  Send(kMsgUpgrade, 2, UpgradePayload("fw.bin", 1000));
  const auto sent = outbox.TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].type, kMsgUpgrade);
  EXPECT_EQ(sent[1].type, kMsgUpgradeStatus);
  EXPECT_EQ(sent[1].payload, std::vector<uint8_t>{1});
  // A refused upgrade is echoed and then fails at once without a fetch, so only devices 0 and 1
  // ever reached the fetcher.
  EXPECT_EQ(fetcher.calls.size(), 2u);

  // A reboot during the fetch ends it.
  Send(kMsgUpgrade, 0, UpgradePayload("fw.bin", 1000), 5s);
  Send(kMsgReboot, 0, {}, 6s);
  EXPECT_EQ(fetcher.cancelled, std::vector<std::size_t>{0});
}

TEST_F(DeviceCommandsTest, IgnoredCopiesGoUnansweredUntilTheCountIsSpent) {
  const std::string mac = MacAddressText(Device(0).mac);
  std::vector<uint8_t> name(33, 0);
  // The first two set_name copies are dropped, and the third is answered.
  EXPECT_EQ(Ask("ignore " + mac + " set_name 2"), "ok");
  Send(kMsgSetName, 0, name);
  Send(kMsgSetName, 0, name);
  EXPECT_TRUE(outbox.sent.empty());
  Send(kMsgSetName, 0, name);
  EXPECT_EQ(OnlyAnswer(Ip(0), kMsgSetName).type, kMsgSetName);

  EXPECT_EQ(Ask("ignore all all"), "ok");
  Send(kMsgReboot, 1);
  Send(kMsgSiteSurvey, 1);
  EXPECT_TRUE(outbox.sent.empty());
  EXPECT_EQ(Ask("answer all 9"), "ok");
  Send(kMsgReboot, 1);
  EXPECT_EQ(OnlyAnswer(Ip(1), kMsgReboot).payload, std::vector<uint8_t>{0});

  for (const char* bad : {"ignore all fly", "refuse all reboot x", "neighbours all -1",
                          "refuse 02:00:00:00:00:99 reboot"}) {
    // Each malformed control line is answered with text starting with "error".
    EXPECT_EQ(Ask(bad).rfind("error", 0), 0u) << bad;
  }
}

}  // namespace
