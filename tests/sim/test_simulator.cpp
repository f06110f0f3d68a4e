/*
 * Drives `Simulator` through a `RecordingOutbox`, which keeps every datagram instead of sending
 * it, so tests can assert on source, destination, port, type and MAC. Searches, commands and ticks
 * are fed in at times measured from a fixed `start`, and text lines go through `Control`. The
 * fixture builds three generated devices, moves the third onto 10.78, and uses a 10 s keepalive
 * period.
 */
#include "sim/simulator.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/datagram.h"
#include "sim/outbox.h"
#include "sim/population.h"

namespace {

using namespace std::chrono_literals;

// One captured datagram, with its header fields decoded for assertions.
struct Sent {
  std::string from;
  std::string to;
  uint16_t port;
  uint16_t type;
  std::string mac;
  std::vector<uint8_t> datagram;
};

class RecordingOutbox : public Outbox {
 public:
  // Reads the type from header bytes 4 to 5 and the MAC from bytes 8 to 13, so each datagram sent
  // must hold at least those bytes.
  void Send(const Ipv4& from, const sockaddr_in& to, std::span<const uint8_t> datagram) override {
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &to.sin_addr, text, sizeof text);
    MacAddress mac;
    std::memcpy(mac.data(), datagram.data() + 8, 6);
    sent.push_back({Ipv4Text(from),
                    text,
                    ntohs(to.sin_port),
                    static_cast<uint16_t>(datagram[4] | (datagram[5] << 8)),
                    MacAddressText(mac),
                    {datagram.begin(), datagram.end()}});
  }
  std::vector<Sent> sent;
};

sockaddr_in Peer(const char* ip, uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  inet_pton(AF_INET, ip, &peer.sin_addr);
  return peer;
}

// Builds a header-only command with zero payload length. Only the low byte of `type` is written,
// and byte 6 is 1, where device datagrams carry 0.
std::vector<uint8_t> Command(uint16_t type, const MacAddress& mac) {
  std::vector<uint8_t> datagram(kDatagramHeaderSize, 0);
  datagram[0] = 0x86;
  datagram[1] = 0x19;
  datagram[4] = static_cast<uint8_t>(type);
  datagram[6] = 1;
  std::memcpy(datagram.data() + 8, mac.data(), 6);
  return datagram;
}

// Commands sent through `Send` go to this group address. Unlike a datagram sent to a device's own
// address, these are matched by the MAC in the header.
const Ipv4 kGroup{239, 255, 255, 250};

class SimulatorTest : public ::testing::Test {
 protected:
  // Devices 0 and 1 stay on 10.77, and device 2 moves to 10.78.
  SimulatorTest() {
    PopulationPlan plan;
    plan.count = 3;
    auto devices = GeneratePopulation(plan);
    // A device on another subnet, behind the program's second adapter.
    devices[2].settings.ip[1] = 78;
    options.keepalivePeriod = 10s;
    sim = std::make_unique<Simulator>(devices, options, outbox, start);
  }
  const MacAddress& Mac(std::size_t i) const { return sim->Devices()[i].mac; }
  void Send(uint16_t type, std::size_t device, SimClock::time_point at) {
    sim->OnCommand(Command(type, Mac(device)), pc, kGroup, at);
  }
  std::string Ask(const std::string& line) {
    bool quit = false;
    return sim->Control(line, quit);
  }

  // All simulated times are `start` plus an offset, and `start` is also handed to the simulator.
  SimClock::time_point start = SimClock::now();
  SimulatorOptions options;
  RecordingOutbox outbox;
  std::unique_ptr<Simulator> sim;
  sockaddr_in pc = Peer("10.77.0.1", 9787);
};

TEST_F(SimulatorTest, DevicesOfTheSearchersSubnetAnnounceFromTheirOwnAddress) {
  sim->OnSearch(Peer("10.77.0.1", 9786), start);
  ASSERT_EQ(outbox.sent.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(outbox.sent[i].from, Ipv4Text(DeviceIp(sim->Devices()[i])));
    EXPECT_EQ(outbox.sent[i].to, "10.77.0.1");
    EXPECT_EQ(outbox.sent[i].port, kAnnouncePort);
    EXPECT_EQ(outbox.sent[i].type, kMsgDiscover);
    EXPECT_EQ(outbox.sent[i].datagram.size(), 16u + 112u);
  }
  outbox.sent.clear();
  sim->OnSearch(Peer("10.78.0.1", 9786), start);
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].mac, MacAddressText(Mac(2)));
}

// The request arrives 5 s after start, so the reported up time is the starting value plus 5. The
// first keepalive is due at 5 + 10 = 15 s, which is why the tick at 14 s sends nothing.
TEST_F(SimulatorTest, InfoRequestIsAnsweredWithTheFullReportAndStartsKeepalives) {
  Send(kMsgDeviceInfo, 1, start + 5s);
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].type, kMsgDeviceInfo);
  EXPECT_EQ(outbox.sent[0].port, kReplyPort);
  EXPECT_EQ(outbox.sent[0].to, "10.77.0.1");
  ASSERT_EQ(outbox.sent[0].datagram.size(), 16u + 756u);
  const auto& report = outbox.sent[0].datagram;
  // `+` reads a field of the packed record by value: a reference to it may be
  // misaligned.
  EXPECT_EQ(report[2] | (report[3] << 8), +sim->Devices()[1].settings.ap_type);
  const uint32_t upTime = report[16 + 4] | (report[16 + 5] << 8) | (report[16 + 6] << 16) |
                          (uint32_t{report[16 + 7]} << 24);
  EXPECT_EQ(upTime, sim->Devices()[1].upTimeAtStart + 5);

  outbox.sent.clear();
  sim->Tick(start + 14s);
  EXPECT_TRUE(outbox.sent.empty());
  sim->Tick(start + 15s);
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].type, kMsgKeepalive);
  EXPECT_EQ(outbox.sent[0].port, kKeepalivePort);
  EXPECT_EQ(outbox.sent[0].mac, MacAddressText(Mac(1)));
  // A stalled loop sends one keepalive, not the backlog.
  outbox.sent.clear();
  // At 60 s the device is 45 s overdue, or four periods, yet only one keepalive goes out.
  sim->Tick(start + 60s);
  EXPECT_EQ(outbox.sent.size(), 1u);

  // After a release, no keepalive follows even 139 s later, and `show` reports `found=0`.
  Send(kMsgRelease, 1, start + 61s);
  outbox.sent.clear();
  sim->Tick(start + 200s);
  EXPECT_TRUE(outbox.sent.empty());
  const SimDevice& device = sim->Devices()[1];
  EXPECT_EQ(Ask("show " + MacAddressText(Mac(1))),
            "device " + MacAddressText(Mac(1)) + " ip=10.77.1.2 found=0 silent=0 " +
                "transparent_bridge=" + std::to_string(device.settings.bridge_transparent) +
                " tdma=" + std::to_string(device.settings.tdmaEn) + " device_info=1 release=1");
}

// An answered discover sends nothing back, yet it starts the 10 s keepalive schedule from `start`.
TEST_F(SimulatorTest, DiscoverAnswerAloneMakesTheDeviceFound) {
  Send(kMsgDiscover, 0, start);
  EXPECT_TRUE(outbox.sent.empty());
  sim->Tick(start + 10s);
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].type, kMsgKeepalive);
}

// A device that falls silent leaves the keepalive schedule; once it speaks
// again its overdue keepalive goes out at the next tick, then one a period.
TEST_F(SimulatorTest, KeepalivesStopWhileSilentAndResumeWhenSpeaking) {
  Send(kMsgDiscover, 0, start);
  EXPECT_EQ(Ask("silent " + MacAddressText(Mac(0))), "ok");
  sim->Tick(start + 25s);
  EXPECT_TRUE(outbox.sent.empty());
  EXPECT_EQ(Ask("speak " + MacAddressText(Mac(0))), "ok");
  // The keepalive overdue since 10 s goes out at 26 s, and the next is due at 26 + 10 = 36 s, so
  // the tick at 35 s adds none.
  sim->Tick(start + 26s);
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].type, kMsgKeepalive);
  sim->Tick(start + 35s);
  EXPECT_EQ(outbox.sent.size(), 1u);
  sim->Tick(start + 36s);
  EXPECT_EQ(outbox.sent.size(), 2u);
}

// Device 0, silenced, answers neither the search nor its own info request, so the one datagram
// comes from device 1's announcement.
TEST_F(SimulatorTest, SilentDevicesAndUnknownTargetsGetNoAnswer) {
  EXPECT_EQ(Ask("silent " + MacAddressText(Mac(0))), "ok");
  sim->OnSearch(Peer("10.77.0.1", 9786), start);
  Send(kMsgDeviceInfo, 0, start);
  ASSERT_EQ(outbox.sent.size(), 1u);  // only device 1 announced
  EXPECT_EQ(outbox.sent[0].mac, MacAddressText(Mac(1)));

  outbox.sent.clear();
  // A command naming an unknown MAC, sent to the group address, reaches no device.
  sim->OnCommand(Command(kMsgDeviceInfo, MacAddress{9, 9, 9, 9, 9, 9}), pc, kGroup, start);
  EXPECT_TRUE(outbox.sent.empty());
  // Sent to a device's own address, a datagram reaches it whatever MAC it names.
  sim->OnCommand(Command(kMsgDeviceInfo, MacAddress{}), pc, DeviceIp(sim->Devices()[1]), start);
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].mac, MacAddressText(Mac(1)));

  outbox.sent.clear();
  // Even with every device speaking again, `drop 1` leaves both the search and the info request
  // without any datagram.
  EXPECT_EQ(Ask("speak all"), "ok");
  EXPECT_EQ(Ask("drop 1"), "ok");
  sim->OnSearch(Peer("10.77.0.1", 9786), start);
  Send(kMsgDeviceInfo, 0, start);
  EXPECT_TRUE(outbox.sent.empty());
}

// `move` changes the address a device sends from, and `claim` changes only the IP inside its
// report. That IP sits at payload offset 9, so datagram bytes 25 to 28. `short` cuts the
// announcement to 33 bytes.
TEST_F(SimulatorTest, ControlMovesAndClaimsAddresses) {
  const std::string mac = MacAddressText(Mac(0));
  EXPECT_EQ(Ask("move " + mac + " 10.77.9.9"), "ok");
  EXPECT_EQ(Ask("claim " + mac + " 10.77.1.2"), "ok");
  EXPECT_EQ(Ask("short " + mac + " 1"), "ok");
  sim->OnSearch(Peer("10.77.0.1", 9786), start);
  ASSERT_EQ(outbox.sent.size(), 2u);
  EXPECT_EQ(outbox.sent[0].from, "10.77.9.9");
  EXPECT_EQ(outbox.sent[0].datagram.size(), 16u + 33u);
  outbox.sent.clear();
  Send(kMsgDeviceInfo, 0, start);
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].from, "10.77.9.9");
  const auto& report = outbox.sent[0].datagram;
  EXPECT_EQ(Ipv4Text({report[25], report[26], report[27], report[28]}), "10.77.1.2");

  // Each bad line must get an answer starting with "error": `move` aimed at all devices, a claim
  // whose address is not an IP, an unknown verb, a MAC no device has, `drop 2`, and an empty line.
  for (const char* bad : {"move all 10.77.1.1",
                          ("claim "
                           "02:01:00:00:00:00"
                           " x"),
                          "fly all", "silent 01:02:03:04:05:06", "drop 2", ""}) {
    EXPECT_EQ(Ask(bad).rfind("error", 0), 0u) << bad;
  }
  bool quit = false;
  EXPECT_EQ(sim->Control("quit", quit), "ok");
  EXPECT_TRUE(quit);
}

// A command one byte short of the header is dropped, and so is one with a wrong first magic byte.
// Neither counts in `Stats().commands`.
TEST_F(SimulatorTest, TruncatedOrForeignDatagramsAreIgnored) {
  auto command = Command(kMsgDeviceInfo, Mac(0));
  sim->OnCommand(std::span(command).first(15), pc, kGroup, start);
  command[0] = 0;
  sim->OnCommand(command, pc, kGroup, start);
  EXPECT_TRUE(outbox.sent.empty());
  EXPECT_EQ(sim->Stats().commands, 0u);
}

}  // namespace

namespace {

// With a 100 ms spread, a search sends nothing at once and schedules the 50 answers. Some have
// gone out by 50 ms, but not all. Silencing every device then cancels the rest, so the tick at 100
// ms sends none and nothing stays scheduled.
TEST(SimulatorSpread, AnswersArriveWithinTheSpreadAndNotFromSilencedDevices) {
  PopulationPlan plan;
  plan.count = 50;
  SimulatorOptions options;
  options.answerSpread = std::chrono::milliseconds(100);
  RecordingOutbox outbox;
  const auto start = SimClock::now();
  Simulator sim(GeneratePopulation(plan), options, outbox, start);
  sim.OnSearch(Peer("10.77.0.1", 9786), start);
  EXPECT_TRUE(outbox.sent.empty());
  EXPECT_TRUE(sim.HasScheduled());
  sim.Tick(start + std::chrono::milliseconds(50));
  const std::size_t early = outbox.sent.size();
  EXPECT_GT(early, 0u);
  EXPECT_LT(early, 50u);
  bool quit = false;
  EXPECT_EQ(sim.Control("silent all", quit), "ok");
  sim.Tick(start + std::chrono::milliseconds(100));
  EXPECT_EQ(outbox.sent.size(), early);
  EXPECT_FALSE(sim.HasScheduled());
}

}  // namespace
