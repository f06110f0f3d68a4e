// The real sockets on loopback, on ports the system chooses: datagrams reach the handlers,
// oversized ones are refused, and Stop wakes the blocked receivers at once.
// Nothing is sent beyond loopback: the engine has no adapters here and is
// never asked to search.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "protocol/device_engine.h"
#include "protocol/udp_datagram_transport.h"
#include "store/sql_management.h"
#include "tests/protocol/engine_fakes.h"
#include "tests/util/temp_directory.h"

namespace {

using std::chrono::milliseconds;

// Every port the system's choice, unless given.
UdpPorts FreePorts() { return {0, 0, 0, 0, 0}; }

// A socket without address reuse on a port the system chooses; its port.
uint16_t HoldPort(int fd) {
  const sockaddr_in any = Address("0.0.0.0", 0);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return 0;
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
  return ntohs(bound.sin_port);
}

bool SendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in to = Address("127.0.0.1", port);
  const bool sent =
      sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return sent;
}

template <typename Predicate>
bool WaitUntil(Predicate predicate) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

// An engine over the real sockets on `ports`; `transport` tells the ports
// it bound.
std::unique_ptr<CDeviceEngine> SocketEngine(CSqlManagement& store, UdpPorts ports,
                                            CUdpDatagramTransport*& transport) {
  auto owned = std::make_unique<CUdpDatagramTransport>(ports);
  transport = owned.get();
  EngineOptions options;
  options.transport = std::move(owned);
  options.adapters = std::make_unique<CFakeAdapterSource>();
  return std::make_unique<CDeviceEngine>(store, std::move(options));
}

class EngineSockets : public ::testing::Test {
 protected:
  EngineSockets() : store_(dir_.path() / "data.db") {}

  // Starts the engine on ports the system chooses and keeps them in ports_.
  bool StartOnFreePorts() {
    engine_ = SocketEngine(store_, FreePorts(), transport_);
    if (!engine_->Start(2000, 3)) return false;
    ports_ = transport_->Ports();
    return true;
  }

  TempDirectory dir_;
  CSqlManagement store_;
  CUdpDatagramTransport* transport_ = nullptr;
  std::unique_ptr<CDeviceEngine> engine_;
  UdpPorts ports_;
};

TEST_F(EngineSockets, DatagramsReachTheHandlersAndOversizedOnesAreRefused) {
  ASSERT_TRUE(StartOnFreePorts());
  for (const uint16_t port : {ports_.search, ports_.announce, ports_.keepalive, ports_.reply}) {
    EXPECT_NE(port, 0);
  }
  ASSERT_TRUE(SendTo(ports_.announce, Announcement("00:11:22:33:44:0a")));
  ASSERT_TRUE(WaitUntil([&] { return engine_->OnlineDevices().size() == 1; }));
  EXPECT_EQ(engine_->OnlineDevices()[0].ip, "127.0.0.1");

  std::vector<uint8_t> largest =
      DeviceDatagram(kMsgDeviceInfo, "00:11:22:33:44:0a", std::vector<uint8_t>(kMaxPayloadSize));
  std::vector<uint8_t> oversized = largest;
  oversized.push_back(0);
  ASSERT_TRUE(SendTo(ports_.reply, oversized));
  ASSERT_TRUE(SendTo(ports_.reply, largest));
  ASSERT_TRUE(WaitUntil([&] { return engine_->Counters().received[2] == 2; }));
  EXPECT_EQ(engine_->Counters().accepted[2], 1u);
}

TEST_F(EngineSockets, StopWakesBlockedReceiversAtOnce) {
  ASSERT_TRUE(StartOnFreePorts());
  std::this_thread::sleep_for(milliseconds(20));  // every receiver is in recvfrom now
  const auto started = std::chrono::steady_clock::now();
  engine_->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(100));
  EXPECT_FALSE(engine_->IsRunning());
}

TEST_F(EngineSockets, StartFailsWhenAPortIsTaken) {
  // Another socket without address reuse holds the reply port.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ports_ = FreePorts();
  ports_.reply = HoldPort(fd);
  ASSERT_NE(ports_.reply, 0);
  engine_ = SocketEngine(store_, ports_, transport_);
  const Status started = engine_->Start(2000, 3);
  EXPECT_FALSE(started);
  // The system's reason, with the port it is about.
  EXPECT_EQ(started.reason(), "cannot open the device ports (UDP port " +
                                  std::to_string(ports_.reply) +
                                  ": cannot bind it: Address already in use)");
  EXPECT_EQ(engine_->PortsInUse(), std::vector<uint16_t>{ports_.reply});
  close(fd);
  EXPECT_TRUE(engine_->RetryStart());
}

// A second program on the same ports, or one that binds them with address
// reuse, would share the devices' answers with the first: it is refused, and
// the ports are named.
TEST_F(EngineSockets, ASecondProgramOnTheDevicePortsIsRefused) {
  ASSERT_TRUE(StartOnFreePorts());
  TempDirectory otherDir;
  CSqlManagement otherStore(otherDir.path() / "data.db");
  CUdpDatagramTransport* otherTransport = nullptr;
  const std::unique_ptr<CDeviceEngine> secondEngine =
      SocketEngine(otherStore, ports_, otherTransport);
  CDeviceEngine& second = *secondEngine;
  EXPECT_FALSE(second.Start(2000, 3));
  EXPECT_EQ(second.PortsInUse(), (std::vector<uint16_t>{ports_.search, ports_.announce,
                                                        ports_.keepalive, ports_.reply}));
  engine_->Stop();

  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in at = Address("0.0.0.0", ports_.announce);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  EXPECT_FALSE(second.Start(2000, 3));
  EXPECT_EQ(second.PortsInUse(), std::vector<uint16_t>{ports_.announce});
  close(fd);
}

}  // namespace
