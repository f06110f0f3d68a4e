#pragma once
// CUdpDatagramTransport: the engine's real sockets. The search, announcement,
// keepalive and reply sockets are bound to the wildcard address; a message to
// one device goes from a socket bound to the local adapter address and the
// keepalive port, connected to the devices' multicast group, so that it never
// takes the keepalives that devices send to that address. While the transport
// is open, that socket is kept per local address for the next message: making
// one (socket, group membership, bind, connect, close) cost several times the
// send itself, once per keepalive of every device. Close closes them, and a
// send after Close uses a socket of its own again, so that no port stays held.
//
// The ports are bound without address reuse, so that a port another program
// holds is seen (and named by PortsInUse) rather than shared with it, which
// would leave each program only part of the devices' answers. The keepalive
// socket allows reuse once bound, for the per-device sockets of this program.
//
// The ports default to the protocol's; tests on loopback may pick others, or
// 0 for ports the system chooses, which Ports() gives once Open bound them.
// Thread safety as CDatagramTransport.

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "protocol/datagram.h"
#include "protocol/datagram_transport.h"
#include "util/unique_fd.h"

struct UdpPorts {
  uint16_t announce = kAnnouncePort;
  uint16_t search = kSearchPort;        // local port and destination of the search
  uint16_t keepalive = kKeepalivePort;  // local port of the per-device socket too
  uint16_t reply = kReplyPort;
  uint16_t device = kKeepalivePort;  // destination port at the multicast group
};

class CUdpDatagramTransport final : public CDatagramTransport {
 public:
  explicit CUdpDatagramTransport(UdpPorts ports = {});
  ~CUdpDatagramTransport() override;
  CUdpDatagramTransport(const CUdpDatagramTransport&) = delete;
  CUdpDatagramTransport& operator=(const CUdpDatagramTransport&) = delete;

  Status Open() override;
  std::vector<uint16_t> PortsInUse() const override { return portsInUse_; }
  // The ports asked for, with those the system chose in place of 0 once
  // Open bound them.
  UdpPorts Ports() const { return ports_; }
  void Shutdown() override;
  void Close() override;
  long Receive(EngineSocket socket, std::span<uint8_t> buffer, sockaddr_in& sender) override;
  Status SendSearch(const std::string& destinationIp, std::span<const uint8_t> datagram) override;
  Status SendFromAdapter(const std::string& localIp, std::span<const uint8_t> datagram) override;

 private:
  // A socket bound to `localIp` and connected to the group, or a failure.
  Result<UniqueFd> OpenAdapterSocket(const std::string& localIp) const;
  // The kept socket of `localIp`, made when missing; null when the
  // transport is closed (the caller makes a socket of its own).
  std::shared_ptr<UniqueFd> KeptAdapterSocket(const std::string& localIp, Status& failure);
  void ForgetAdapterSocket(const std::string& localIp, const std::shared_ptr<UniqueFd>& socket);

  std::array<std::atomic<int>, 4> sockets_;
  // Shared, so that a send in progress keeps its socket open through Close.
  std::mutex adapter_sockets_mutex_;
  bool keep_adapter_sockets_ = false;
  std::map<std::string, std::shared_ptr<UniqueFd>> adapter_sockets_;
  UdpPorts ports_;                    // written by Open only
  std::vector<uint16_t> portsInUse_;  // written by Open only
};
