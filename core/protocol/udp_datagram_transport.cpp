/*
 * Opens and drives the UDP sockets behind CDatagramTransport. Open binds four wildcard sockets
 * whose descriptors sit in an atomic array indexed by EngineSocket, so Receive, SendSearch and
 * Shutdown can read them from other threads while Close swaps them to -1. Messages to devices go
 * through per-local-address sockets that KeptAdapterSocket makes on demand and caches under a
 * mutex, only between a successful Open and the next Close. SendFromAdapter retries once on a
 * fresh socket and falls back to a one-off socket when no cache exists.
 */
#include "protocol/udp_datagram_transport.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kSocketBuffer = 0x100000;
// More local addresses than this at once are not expected.
constexpr std::size_t kMaxKeptAdapterSockets = 64;
// Every receiving socket gets the reply socket's size: with 1 MiB the kernel
// drops most of the announcements of 10,000 devices answering one search.
constexpr int kReceiveSocketBuffer = 0xa00000;

// The enum's underlying value indexes sockets_, whose four slots match the four sockets Open
// plans.
std::size_t Slot(EngineSocket socket) { return static_cast<std::size_t>(socket); }

// Passes an int option by address; true only when setsockopt returns 0, otherwise errno is left
// set by the call.
bool SetOption(int fd, int level, int name, int value) {
  return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

// A privileged process gets the whole size; others get what rmem_max allows.
Status SetBuffers(int fd, int size) {
  // The forced option is tried first and the plain one only when it fails, so the errno of a
  // reported failure comes from the plain call.
  if (!SetOption(fd, SOL_SOCKET, SO_SNDBUFFORCE, size) &&
      !SetOption(fd, SOL_SOCKET, SO_SNDBUF, size)) {
    return Status::FromErrno("cannot size its send buffer");
  }
  if (!SetOption(fd, SOL_SOCKET, SO_RCVBUFFORCE, size) &&
      !SetOption(fd, SOL_SOCKET, SO_RCVBUF, size)) {
    return Status::FromErrno("cannot size its receive buffer");
  }
  return {};
}

// Zeroes the whole structure first so unused fields are zero for bind and sendto; false when the
// text is not a four-part dotted IPv4 address, e.g. "192.168.1" or a host name.
bool ParseAddress(const std::string& ip, uint16_t port, sockaddr_in& address) {
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  return inet_pton(AF_INET, ip.c_str(), &address.sin_addr) == 1;
}

// A wildcard socket on `port`, with nothing left open on failure; `error`
// keeps the errno of the failure (EADDRINUSE: another socket holds the
// port). `shared` allows address reuse once bound.
Result<UniqueFd> OpenBound(uint16_t port, int bufferSize, bool broadcast, bool shared, int& error) {
  // SOCK_CLOEXEC keeps the descriptor out of child processes; UniqueFd closes it on every early
  // return below.
  UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) {
    error = errno;
    return Status::FromErrno("cannot create a socket", error);
  }
  if (broadcast && !SetOption(fd.Get(), SOL_SOCKET, SO_BROADCAST, 1)) {
    error = errno;
    return Status::FromErrno("cannot allow broadcasts", error);
  }
  // errno here is whatever the failing setsockopt inside SetBuffers left.
  if (Status sized = SetBuffers(fd.Get(), bufferSize); !sized) {
    error = errno;
    return sized;
  }
  sockaddr_in address{};
  // The wildcard text always parses, so the result is not checked.
  ParseAddress("0.0.0.0", port, address);
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    return Status::FromErrno("cannot bind it", error);
  }
  // Reuse is set only after bind, so the bind itself still fails with EADDRINUSE when another
  // socket holds the port, while the per-address sockets of OpenAdapterSocket, which set reuse
  // before binding, can share it afterwards.
  if (shared && !SetOption(fd.Get(), SOL_SOCKET, SO_REUSEADDR, 1)) {
    error = errno;
    return Status::FromErrno("cannot share it", error);
  }
  return fd;
}

}  // namespace

CUdpDatagramTransport::CUdpDatagramTransport(UdpPorts ports) : ports_(ports) {
  // -1 marks an empty slot everywhere: Receive returns 0 for it and SendSearch fails.
  for (auto& fd : sockets_) fd.store(-1);
}

// Dropping the cached adapter sockets here does not close one a send still holds; it closes when
// that send lets go.
CUdpDatagramTransport::~CUdpDatagramTransport() { Close(); }

Status CUdpDatagramTransport::Open() {
  // Reopening starts from nothing: earlier descriptors and cached sockets are closed and the
  // previous list of busy ports is forgotten.
  Close();
  portsInUse_.clear();
  struct Plan {
    EngineSocket socket;
    // A reference into ports_, so a port the system chose in place of 0 is written back and
    // Ports() reports it.
    uint16_t& port;
    int buffer;
    bool broadcast;
    bool shared;
  };
  const Plan plans[] = {
      {EngineSocket::kSearch, ports_.search, kSocketBuffer, true, false},
      {EngineSocket::kAnnounce, ports_.announce, kReceiveSocketBuffer, false, false},
      {EngineSocket::kKeepalive, ports_.keepalive, kReceiveSocketBuffer, false, true},
      {EngineSocket::kReply, ports_.reply, kReceiveSocketBuffer, false, false},
  };
  // Every port is tried, so that all those held elsewhere are named.
  std::string failures;
  for (const Plan& plan : plans) {
    int error = 0;
    Result<UniqueFd> fd = OpenBound(plan.port, plan.buffer, plan.broadcast, plan.shared, error);
    if (!fd) {
      // Only EADDRINUSE counts as a port held elsewhere; any other failure appears in the message
      // but not in PortsInUse.
      if (error == EADDRINUSE) portsInUse_.push_back(plan.port);
      // Builds e.g. "UDP port 1234: reason; UDP port 1235: reason", with "; " only between
      // entries.
      failures += (failures.empty() ? "" : "; ") + std::string("UDP port ") +
                  std::to_string(plan.port) + ": " + fd.reason();
      continue;
    }
    // With port 0 the kernel picked a free port at bind and getsockname reads it back; if that
    // call fails, ports_ keeps 0.
    if (plan.port == 0) {
      sockaddr_in bound{};
      socklen_t length = sizeof bound;
      if (getsockname(fd->Get(), reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        plan.port = ntohs(bound.sin_port);
      }
    }
    // Release hands the descriptor to the slot, so UniqueFd no longer closes it.
    sockets_[Slot(plan.socket)].store((*fd).Release());
  }
  // Caching of adapter sockets is switched on only when all four sockets opened.
  if (failures.empty()) {
    std::lock_guard lock(adapter_sockets_mutex_);
    keep_adapter_sockets_ = true;
    return {};
  }
  // Any failure closes the sockets that did open, so Open leaves either all four or none.
  Close();
  return Status::Failure("cannot open the device ports (" + failures + ")");
}

void CUdpDatagramTransport::Shutdown() {
  // close() alone would leave a receiver blocked in recvfrom.
  for (auto& fd : sockets_) {
    // Descriptors stay in their slots; Close must still run to release them.
    const int value = fd.load();
    if (value >= 0) shutdown(value, SHUT_RDWR);
  }
}

void CUdpDatagramTransport::Close() {
  {
    // Cleared under the mutex, so KeptAdapterSocket sees either the old cache or a closed
    // transport that caches nothing.
    std::lock_guard lock(adapter_sockets_mutex_);
    keep_adapter_sockets_ = false;
    adapter_sockets_.clear();
  }
  for (auto& fd : sockets_) {
    // exchange closes each descriptor exactly once even when Close runs twice, as from Open and
    // then the destructor.
    const int value = fd.exchange(-1);
    if (value >= 0) close(value);
  }
}

long CUdpDatagramTransport::Receive(EngineSocket socket, std::span<uint8_t> buffer,
                                    sockaddr_in& sender) {
  const int fd = sockets_[Slot(socket)].load();
  // A closed slot reads as 0 bytes rather than as an error.
  if (fd < 0) return 0;
  for (;;) {
    socklen_t length = sizeof sender;
    sender = {};
    // MSG_TRUNC reports a datagram's real size, so one too long is seen as such.
    const ssize_t received = recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC,
                                      reinterpret_cast<sockaddr*>(&sender), &length);
    // With MSG_TRUNC the count can exceed buffer.size(), which is how a caller tells a datagram
    // was cut.
    if (received >= 0) return static_cast<long>(received);
    // Interrupted calls are retried; any other error returns -1 with errno left for the caller.
    if (errno != EINTR) return -1;
  }
}

Status CUdpDatagramTransport::SendSearch(const std::string& destinationIp,
                                         std::span<const uint8_t> datagram) {
  const int fd = sockets_[Slot(EngineSocket::kSearch)].load();
  if (fd < 0) return Status::Failure("the search socket is closed");
  sockaddr_in destination{};
  // The destination port is ports_.search, the same number the socket is bound to locally.
  if (!ParseAddress(destinationIp, ports_.search, destination)) {
    return Status::Failure("\"" + destinationIp + "\" is not an IPv4 address");
  }
  if (sendto(fd, datagram.data(), datagram.size(), 0,
             reinterpret_cast<const sockaddr*>(&destination), sizeof destination) < 0) {
    return Status::FromErrno("cannot send to " + destinationIp);
  }
  return {};
}

Result<UniqueFd> CUdpDatagramTransport::OpenAdapterSocket(const std::string& localIp) const {
  sockaddr_in local{}, group{};
  // The group text is a constant, so a failed parse is reported against localIp.
  if (!ParseAddress(localIp, ports_.keepalive, local) ||
      !ParseAddress(std::string(kDeviceMulticastGroup), ports_.device, group)) {
    return Status::Failure("\"" + localIp + "\" is not an IPv4 address");
  }
  UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return Status::FromErrno("cannot create a socket");
  ip_mreq membership{};
  membership.imr_multiaddr = group.sin_addr;
  membership.imr_interface = local.sin_addr;
  const std::string from = " on " + localIp;
  // Reuse is set before bind so several such sockets and the wildcard keepalive socket can hold
  // the keepalive port together.
  if (!SetOption(fd.Get(), SOL_SOCKET, SO_REUSEADDR, 1)) {
    return Status::FromErrno("cannot share the keepalive port" + from);
  }
  // Joins the group on the interface of localIp.
  if (setsockopt(fd.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
    return Status::FromErrno("cannot join the devices' multicast group" + from);
  }
  // Loop off keeps this host's own multicast from coming back to its sockets; IP_MULTICAST_IF
  // sends out of localIp's interface.
  if (!SetOption(fd.Get(), IPPROTO_IP, IP_MULTICAST_LOOP, 0) ||
      setsockopt(fd.Get(), IPPROTO_IP, IP_MULTICAST_IF, &local.sin_addr, sizeof local.sin_addr) !=
          0) {
    return Status::FromErrno("cannot send multicast" + from);
  }
  if (Status sized = SetBuffers(fd.Get(), kSocketBuffer); !sized) return sized.Within(localIp);
  // Binding to localIp rather than the wildcard fixes the source address of every send.
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    return Status::FromErrno("cannot bind to " + localIp + ":" + std::to_string(ports_.keepalive));
  }
  // Connected to the group, this socket is never chosen for the unicast
  // keepalives that devices send to localIp, which reach the wildcard socket.
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&group), sizeof group) != 0) {
    return Status::FromErrno("cannot send to the devices' multicast group" + from);
  }
  return fd;
}

std::shared_ptr<UniqueFd> CUdpDatagramTransport::KeptAdapterSocket(const std::string& localIp,
                                                                   Status& failure) {
  std::lock_guard lock(adapter_sockets_mutex_);
  // Closed: null with failure untouched, which tells SendFromAdapter to use a socket of its own.
  if (!keep_adapter_sockets_) return nullptr;
  if (auto found = adapter_sockets_.find(localIp); found != adapter_sockets_.end()) {
    return found->second;
  }
  // Opening runs under the mutex, so two sends for one new address never make two cached sockets.
  Result<UniqueFd> opened = OpenAdapterSocket(localIp);
  if (!opened) {
    failure = opened.status();
    return nullptr;
  }
  // Local addresses come and go with the adapters; the kept sockets stay few.
  if (adapter_sockets_.size() >= kMaxKeptAdapterSockets) adapter_sockets_.clear();
  // Once 64 addresses are cached the whole map is dropped before the next is added; shared owners
  // keep their sockets until done.
  auto socket = std::make_shared<UniqueFd>(std::move(*opened));
  adapter_sockets_.emplace(localIp, socket);
  return socket;
}

void CUdpDatagramTransport::ForgetAdapterSocket(const std::string& localIp,
                                                const std::shared_ptr<UniqueFd>& socket) {
  std::lock_guard lock(adapter_sockets_mutex_);
  auto found = adapter_sockets_.find(localIp);
  // Erased only when the entry is still this socket, so one another thread already replaced stays
  // cached.
  if (found != adapter_sockets_.end() && found->second == socket) adapter_sockets_.erase(found);
}

Status CUdpDatagramTransport::SendFromAdapter(const std::string& localIp,
                                              std::span<const uint8_t> datagram) {
  const std::string failed = "cannot send to the devices' multicast group on " + localIp;
  Status notKept;
  if (std::shared_ptr<UniqueFd> kept = KeptAdapterSocket(localIp, notKept)) {
    // The socket is connected, so send needs no destination.
    if (send(kept->Get(), datagram.data(), datagram.size(), 0) >= 0) return {};
    // The address may have left its adapter and come back since the socket
    // was made: the send is tried once more from a fresh socket.
    ForgetAdapterSocket(localIp, kept);
    if (std::shared_ptr<UniqueFd> fresh = KeptAdapterSocket(localIp, notKept)) {
      if (send(fresh->Get(), datagram.data(), datagram.size(), 0) >= 0) return {};
      // The errno status is taken before ForgetAdapterSocket, whose locking could change errno.
      Status failure = Status::FromErrno(failed);
      ForgetAdapterSocket(localIp, fresh);
      return failure;
    }
  }
  // A failed open is returned as is; a status still at its default means the transport is closed.
  if (!notKept) return notKept;
  // Closed: a socket for this send alone, released at once.
  Result<UniqueFd> own = OpenAdapterSocket(localIp);
  if (!own) return own.status();
  if (send(own->Get(), datagram.data(), datagram.size(), 0) < 0) return Status::FromErrno(failed);
  return {};
}
