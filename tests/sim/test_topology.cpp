/*
 * Checks how topology text is parsed into access points, stations per access point and orphan
 * stations, and how ApplyTopology rewrites generated devices so that each station's bridge fields
 * name its access point's wireless MAC, SSID and channel. The simulator tests replace the network
 * and the firmware transfer with fakes: CountingOutbox records the MAC of every device that sends,
 * and RecordingFetcher records fetch and cancel calls. Commands are built by hand and fed to
 * Simulator::OnCommand at set offsets from a fixed start time, with Tick calls between them. This
 * steps a station's link down and up as its access point restarts or upgrades.
 */
#include "sim/topology.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "model/record_text.h"
#include "protocol/datagram.h"
#include "sim/outbox.h"
#include "sim/population.h"
#include "sim/simulator.h"

namespace {

using namespace std::chrono_literals;

TEST(Topology, ParsesAccessPointsStationsAndOrphans) {
  struct Case {
    const char* text;
    bool ok;
    TopologyPlan plan;
  };
  // Accepted texts have two or three colon-separated numbers, and an omitted third number means no
  // orphans. Rejected texts include one field, an empty field, four fields, letters, a minus sign,
  // and a count as large as 200000.
  const Case cases[] = {
      {"5:3", true, {5, 3, 0}}, {"5:3:2", true, {5, 3, 2}}, {"0:0:4", true, {0, 0, 4}},
      {"5", false, {}},         {"5:", false, {}},          {":3", false, {}},
      {"1:2:3:4", false, {}},   {"a:1", false, {}},         {"1:-2", false, {}},
      {"1:200000", false, {}},
  };
  for (const Case& c : cases) {
    // The 9s prefilled here show that a text with two fields still writes 0 into orphanStations.
    TopologyPlan plan{9, 9, 9};
    EXPECT_EQ(ParseTopology(c.text, plan), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(plan.accessPoints, c.plan.accessPoints) << c.text;
    EXPECT_EQ(plan.stationsPerAccessPoint, c.plan.stationsPerAccessPoint) << c.text;
    EXPECT_EQ(plan.orphanStations, c.plan.orphanStations) << c.text;
  }
}

std::string Ssid(const ap_info_stu& s) { return AreaText(s.ssid, s.ssid_len); }
std::string BridgeSsid(const ap_info_stu& s) { return AreaText(s.bridge_ssid, s.bridge_ssid_len); }
// A station names an access point when the station's 6-byte bridge_mac equals the access point's
// ssid_mac, not its wired mac.
bool Names(const ap_info_stu& station, const ap_info_stu& ap) {
  return std::memcmp(station.bridge_mac, ap.ssid_mac, 6) == 0;
}

TEST(Topology, StationsNameTheirAccessPointsWirelessMacSsidAndChannel) {
  PopulationPlan population;
  population.count = 8;
  auto devices = GeneratePopulation(population);
  std::string error;
  // {2, 2, 1} uses 2 × (1 + 2) + 1 = 7 devices. That gives access point 0 with stations 1 and 2,
  // access point 3 with stations 4 and 5, and orphan 6, and device 7 is left unchanged.
  ASSERT_TRUE(ApplyTopology({2, 2, 1}, devices, error)) << error;

  const ap_info_stu& ap0 = devices[0].settings;
  const ap_info_stu& ap1 = devices[3].settings;
  EXPECT_EQ(ap0.work_mode, 1);
  EXPECT_EQ(ap1.work_mode, 1);
  // Two access points with one SSID, told apart only by their wireless MAC.
  EXPECT_EQ(Ssid(ap0), "Site-1");
  EXPECT_EQ(Ssid(ap1), "Site-1");
  EXPECT_NE(std::memcmp(ap0.ssid_mac, ap1.ssid_mac, 6), 0);
  for (const auto& [station, ap] : {std::pair{1, &ap0}, {2, &ap0}, {4, &ap1}, {5, &ap1}}) {
    const ap_info_stu& s = devices[station].settings;
    EXPECT_EQ(s.work_mode, 2) << station;
    EXPECT_TRUE(Names(s, *ap)) << station;
    EXPECT_EQ(BridgeSsid(s), "Site-1") << station;
    EXPECT_EQ(s.bridge_channel, ap->channel) << station;
  }
  const ap_info_stu& orphan = devices[6].settings;
  EXPECT_EQ(orphan.work_mode, 2);
  EXPECT_EQ(BridgeSsid(orphan), "Lost-1");
  // The orphan's bridge MAC matches no simulated device, so its access point is not simulated.
  for (const SimDevice& device : devices) EXPECT_FALSE(Names(orphan, device.settings));
  // Devices past the topology keep their generated settings.
  const SimDevice untouched = GenerateDevice(population, 7);
  EXPECT_EQ(std::memcmp(&devices[7].settings, &untouched.settings, sizeof(ap_info_stu)), 0);

  // {3, 2, 0} needs 3 × (1 + 2) = 9 devices, one more than the 8 generated, and fails with the
  // message checked below.
  EXPECT_FALSE(ApplyTopology({3, 2, 0}, devices, error));
  EXPECT_EQ(error, "the topology needs 9 devices, there are 8");
}

TEST(Topology, DeviceFileNamesTheBridgePeer) {
  std::vector<SimDevice> devices;
  std::string error;
  // The station's bridge_mac is written in capitals and the access point's ssid_mac in lower case.
  // Names still matches them, so the parser reads hex digits in either case.
  ASSERT_TRUE(
      ParsePopulationText("[device]\nssid_mac = 06:aa:bb:cc:dd:01\n[device]\nwork_mode = 2\n"
                          "bridge_mac = 06:AA:BB:CC:DD:01\nbridge_channel = 149\n",
                          {}, devices, error))
      << error;
  EXPECT_TRUE(Names(devices[1].settings, devices[0].settings));
  EXPECT_EQ(devices[1].settings.bridge_channel, 149);
  // A bridge_mac with only two bytes is rejected.
  EXPECT_FALSE(ParsePopulationText("[device]\nbridge_mac = 06:aa\n", {}, devices, error));
}

class CountingOutbox : public Outbox {
 public:
  void Send(const Ipv4&, const sockaddr_in&, std::span<const uint8_t> datagram) override {
    MacAddress mac;
    // Bytes 8 to 13 of a datagram hold the device MAC, as in the header StationLinkTest::Send
    // builds, so sentBy lists answering devices in sending order.
    std::memcpy(mac.data(), datagram.data() + 8, 6);
    sentBy.push_back(MacAddressText(mac));
  }
  std::vector<std::string> sentBy;
};

// Starts no transfer. It only records which device fetches or is cancelled, and the test ends
// transfers itself through Simulator::OnFetchDone.
class RecordingFetcher : public FirmwareFetcher {
 public:
  void Fetch(std::size_t device, const Ipv4&, const sockaddr_in&, const std::string&,
             uint64_t) override {
    fetching.push_back(device);
  }
  void Cancel(std::size_t device) override { cancelled.push_back(device); }
  std::vector<std::size_t> fetching;
  std::vector<std::size_t> cancelled;
};

// Device 0 is an access point, 1 its station, 2 a station of an access
// point that is not simulated.
class StationLinkTest : public ::testing::Test {
 protected:
  // {1, 1, 1} on 3 devices makes device 0 the access point, device 1 its station and device 2 the
  // orphan.
  StationLinkTest() {
    PopulationPlan population;
    population.count = 3;
    auto devices = GeneratePopulation(population);
    std::string error;
    EXPECT_TRUE(ApplyTopology({1, 1, 1}, devices, error));
    options.keepalivePeriod = 0s;
    options.restartTime = 3s;
    options.upgradeTime = 5s;
    sim = std::make_unique<Simulator>(devices, options, outbox, start, &fetcher);
  }
  std::string Mac(std::size_t i) const { return MacAddressText(sim->Devices()[i].mac); }
  void Send(uint16_t type, std::size_t device, std::vector<uint8_t> payload,
            SimClock::duration at) {
    // The header starts with 0x86 0x19 and carries the message type in byte 4 and the device MAC
    // in bytes 8 to 13. The payload length is little-endian in bytes 14 and 15, so the 268-byte
    // upgrade payload gives 0x0C and 0x01.
    std::vector<uint8_t> datagram(kDatagramHeaderSize, 0);
    datagram[0] = 0x86;
    datagram[1] = 0x19;
    datagram[4] = static_cast<uint8_t>(type);
    std::memcpy(datagram.data() + 8, sim->Devices()[device].mac.data(), 6);
    datagram[14] = static_cast<uint8_t>(payload.size());
    datagram[15] = static_cast<uint8_t>(payload.size() >> 8);
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    sockaddr_in pc{};
    pc.sin_family = AF_INET;
    pc.sin_port = htons(9787);
    inet_pton(AF_INET, "10.77.0.1", &pc.sin_addr);
    sim->OnCommand(datagram, pc, {239, 255, 255, 250}, start + at);
  }
  // The devices that answer an info request at `at`.
  std::vector<std::string> Answering(SimClock::duration at) {
    outbox.sentBy.clear();
    for (std::size_t i = 0; i < 3; ++i) Send(kMsgDeviceInfo, i, {}, at);
    // std::exchange returns the recorded senders and leaves sentBy empty for the next call.
    return std::exchange(outbox.sentBy, {});
  }
  // The name "fw.bin" starts the payload, byte 260 holds 6 and byte 264 holds 100. The same 100 is
  // later passed to OnFetchDone as the byte count.
  static std::vector<uint8_t> Upgrade() {
    std::vector<uint8_t> payload(268, 0);
    std::memcpy(payload.data(), "fw.bin", 6);
    payload[260] = 6;
    payload[264] = 100;
    return payload;
  }

  SimClock::time_point start = SimClock::now();
  SimulatorOptions options;
  CountingOutbox outbox;
  RecordingFetcher fetcher;
  std::unique_ptr<Simulator> sim;
};

TEST_F(StationLinkTest, AStationIsCutOffWhileItsAccessPointRestarts) {
  // The orphan answers at every step because its access point is not simulated, so nothing takes
  // its link down.
  EXPECT_EQ(Answering(0s), (std::vector{Mac(0), Mac(1), Mac(2)}));
  Send(kMsgReboot, 0, {}, 1s);
  // The access point's radio goes down a second after the command.
  EXPECT_EQ(Answering(1500ms), (std::vector{Mac(1), Mac(2)}));
  // At 1.5 s the station still answers. Its link goes down only when Tick runs at 2 s, after the
  // access point's radio has gone down.
  sim->Tick(start + 2s);
  EXPECT_EQ(Answering(2500ms), std::vector{Mac(2)});
  bool quit = false;
  EXPECT_NE(sim->Control("show " + Mac(1), quit).find(" link=down"), std::string::npos);
  // With restartTime at 3 s, the access point rebooted at 1 s is back for the Tick at 4 s, and the
  // station's link comes up with it. After that, show prints no link field at all.
  sim->Tick(start + 4s);
  EXPECT_EQ(Answering(5s), (std::vector{Mac(0), Mac(1), Mac(2)}));
  EXPECT_EQ(sim->Control("show " + Mac(1), quit).find(" link="), std::string::npos);
}

TEST_F(StationLinkTest, AnAccessPointsUpgradeEndsItsStationsTransferAndCutsThemOff) {
  // The station is asked first, so the fetcher records device 1 and then device 0.
  Send(kMsgUpgrade, 1, Upgrade(), 0s);
  Send(kMsgUpgrade, 0, Upgrade(), 0s);
  EXPECT_EQ(fetcher.fetching, (std::vector<std::size_t>{1, 0}));
  // The access point writes its firmware: its station loses the link, and
  // with it the transfer.
  sim->OnFetchDone(0, true, 100, start + 1s);
  EXPECT_EQ(fetcher.cancelled, std::vector<std::size_t>{1});
  EXPECT_EQ(Answering(2s), (std::vector{Mac(0), Mac(2)}));
  sim->OnFetchDone(1, true, 100, start + 2s);  // too late: no longer fetching
  // With upgradeTime at 5 s, the write that began at 1 s ends at 6 s and the access point
  // restarts. The restart takes 3 s, so both devices answer again after the Tick at 9 s.
  sim->Tick(start + 6s);                       // the AP restarts
  EXPECT_EQ(Answering(7s), std::vector{Mac(2)});
  sim->Tick(start + 9s);
  EXPECT_EQ(Answering(10s), (std::vector{Mac(0), Mac(1), Mac(2)}));
  // The station never got the firmware, and can take it now.
  Send(kMsgUpgrade, 1, Upgrade(), 11s);
  EXPECT_EQ(fetcher.fetching, (std::vector<std::size_t>{1, 0, 1}));
}

}  // namespace
