/*
 * Serves TFTP read requests from one event-loop thread. Create registers an eventfd and one UDP
 * listener per address in an epoll set, each tagged with a 64-bit id. Run dispatches on that id:
 * stop, ended sessions, or a request on a listener. Each accepted request gets a new socket and a
 * TransferSession thread. Refusals are answered from that new socket. Session threads report their
 * end only through a mutex-guarded list and the eventfd, and the loop thread joins and removes
 * them. sessions_ and sessionByPeer_ are touched only on the loop thread.
 */
#include "fileserver/tftp_server.h"

#include <arpa/inet.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileserver/log_text.h"
#include "fileserver/served_file.h"
#include "fileserver/tftp_packet.h"
#include "fileserver/tftp_request.h"

namespace {

constexpr uint64_t kStopId = 0;
constexpr uint64_t kEndedId = 1;
// A listener's epoll id minus this value is its index in listeners_.
constexpr uint64_t kFirstListenerId = 2;
constexpr int kSendBufferBytes = 4 * 1024 * 1024;
constexpr int kReceiveBufferBytes = 1024 * 1024;
constexpr std::size_t kMaxDatagram = 65536;
constexpr int kMaxEvents = 64;

uint64_t PeerKey(const sockaddr_in& peer) {
  // The 32-bit address goes above the 16-bit port, both in network order, so every IPv4 address
  // and port pair has its own key.
  return (static_cast<uint64_t>(peer.sin_addr.s_addr) << 16) | peer.sin_port;
}

void SetBuffers(int fd) {
  // The FORCE variants pass the rmem_max/wmem_max caps when privileged.
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &kSendBufferBytes, sizeof kSendBufferBytes) !=
      0) {
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
  }
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBufferBytes,
                   sizeof kReceiveBufferBytes) != 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
  }
}

void SendError(int fd, TftpErrorCode code, std::string_view message, const sockaddr_in& to) {
  const std::vector<std::byte> packet = BuildErrorPacket(code, message);
  (void)::sendto(fd, packet.data(), packet.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// A socket bound to address:port that reports each request's local address.
Result<UniqueFd> Listen(in_addr address, uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr = address;
  local.sin_port = htons(port);
  UniqueFd listener(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener.Valid()) return Status::FromErrno("cannot create a UDP socket");
  const int on = 1;
  // The address a request was sent to is the one its transfer answers from.
  ::setsockopt(listener.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  SetBuffers(listener.Get());
  if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    const int bindError = errno;
    std::string error = "cannot listen on UDP " + PeerText(local) + ": " + ErrnoText(bindError);
    // The hint is added only when EACCES came from a privileged port.
    if (bindError == EACCES && port < 1024) {
      error += " (ports below 1024 need root or the cap_net_bind_service capability)";
    }
    return Status::Failure(error);
  }
  return listener;
}

// The port the system chose for a socket bound to port 0.
Result<uint16_t> BoundPort(int listener) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return Status::FromErrno("cannot read the port the system chose");
  }
  return ntohs(local.sin_port);
}

}  // namespace

Result<std::unique_ptr<TftpServer>> TftpServer::Create(UniqueFd directory,
                                                       const std::vector<in_addr>& addresses,
                                                       uint16_t port, Transfer::Timing timing) {
  std::vector<in_addr> bound = addresses;
  // With no addresses, a single listener is bound to INADDR_ANY.
  if (bound.empty()) bound.push_back(in_addr{htonl(INADDR_ANY)});
  UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
  if (!epoll.Valid()) return Status::FromErrno("cannot create the event loop");
  UniqueFd endedEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!endedEvent.Valid()) return Status::FromErrno("cannot create the event loop");
  epoll_event ended{};
  ended.events = EPOLLIN;
  ended.data.u64 = kEndedId;
  // The eventfd is watched before any listener, so a session ending can always be seen.
  if (::epoll_ctl(epoll.Get(), EPOLL_CTL_ADD, endedEvent.Get(), &ended) != 0) {
    return Status::FromErrno("cannot create the event loop");
  }
  std::vector<UniqueFd> listeners;
  for (const in_addr& address : bound) {
    Result<UniqueFd> listener = Listen(address, port);
    if (!listener) return listener.status();
    // One port for every address: the devices are told one port.
    if (port == 0) {
      const Result<uint16_t> chosen = BoundPort(listener->Get());
      if (!chosen) return chosen.status();
      // Later addresses are bound to the port chosen for the first one.
      port = *chosen;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    // The id is computed before the push_back, so it matches this listener's index in listeners_.
    event.data.u64 = kFirstListenerId + listeners.size();
    if (::epoll_ctl(epoll.Get(), EPOLL_CTL_ADD, listener->Get(), &event) != 0) {
      return Status::FromErrno("cannot watch the socket");
    }
    listeners.push_back(std::move(*listener));
  }
  return std::unique_ptr<TftpServer>(new TftpServer(std::move(directory), std::move(listeners),
                                                    port, std::move(epoll), std::move(endedEvent),
                                                    timing));
}

TftpServer::TftpServer(UniqueFd directory, std::vector<UniqueFd> listeners, uint16_t port,
                       UniqueFd epoll, UniqueFd endedEvent, Transfer::Timing timing)
    : directory_(std::move(directory)),
      listeners_(std::move(listeners)),
      port_(port),
      epoll_(std::move(epoll)),
      timing_(timing),
      endedEvent_(std::move(endedEvent)),
      receiveBuffer_(kMaxDatagram) {}

TftpServer::~TftpServer() { StopSessions(); }

TftpServer::RunEnd TftpServer::Run(int stopFd, std::chrono::seconds idleLimit) {
  epoll_event stopEvent{};
  stopEvent.events = EPOLLIN;
  stopEvent.data.u64 = kStopId;
  // stopFd is added on each call, so a second Run with the same stopFd fails here with EEXIST and
  // returns kFailed.
  if (::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, stopFd, &stopEvent) != 0) return RunEnd::kFailed;
  idleLimit_ = idleLimit;
  lastActivity_ = Clock::now();

  epoll_event events[kMaxEvents];
  for (;;) {
    // -1 makes epoll_wait wait with no limit while there is no idle deadline.
    int timeoutMs = -1;
    if (const std::optional<Clock::time_point> idleUntil = IdleDeadline()) {
      const auto left = *idleUntil - Clock::now();
      if (left <= Clock::duration::zero()) return RunEnd::kIdle;
      // Rounded up so that the loop does not wake just before the limit.
      timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    const int ready = ::epoll_wait(epoll_.Get(), events, kMaxEvents, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int loopError = errno;
      StopSessions();
      // StopSessions may overwrite errno, so the loop's error is restored for the caller.
      errno = loopError;
      return RunEnd::kFailed;
    }
    for (int i = 0; i < ready; ++i) {
      const uint64_t id = events[i].data.u64;
      if (id == kStopId) {
        // A stop returns at once, even with other events ready in the same batch.
        StopSessions();
        return RunEnd::kStopped;
      }
      if (id == kEndedId) {
        ReapEndedSessions();
      } else {
        OnRequest(listeners_[id - kFirstListenerId].Get());
      }
    }
  }
}

std::optional<TftpServer::Clock::time_point> TftpServer::IdleDeadline() const {
  // The idle clock runs only while no session exists, and never when the limit is zero or less.
  if (idleLimit_ <= std::chrono::seconds::zero() || !sessions_.empty()) return std::nullopt;
  return lastActivity_ + idleLimit_;
}

void TftpServer::OnRequest(int listener) {
  sockaddr_in peer{};
  iovec iov{receiveBuffer_.data(), receiveBuffer_.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  msghdr message{};
  message.msg_name = &peer;
  message.msg_namelen = sizeof peer;
  message.msg_iov = &iov;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got = ::recvmsg(listener, &message, 0);
  // The namelen and family checks drop anything that is not an IPv4 sender.
  if (got < 0 || message.msg_namelen != sizeof peer || peer.sin_family != AF_INET) return;
  // Any datagram counts as activity, even one dropped below.
  lastActivity_ = Clock::now();

  in_addr local{};
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info{};
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      local = info.ipi_spec_dst;
    }
  }
  const std::span<const std::byte> packet(receiveBuffer_.data(), static_cast<std::size_t>(got));
  const auto opcode = PeekOpcode(packet);
  // Never answer an error packet, so two servers cannot keep each other busy.
  if (opcode == static_cast<uint16_t>(TftpOpcode::kError)) return;
  // NOLINTNEXTLINE(misc-redundant-expression): two different opcodes, a clang-tidy 14 fault
  const bool request = opcode == static_cast<uint16_t>(TftpOpcode::kReadRequest) ||
                       opcode == static_cast<uint16_t>(TftpOpcode::kWriteRequest);
  const auto running = sessionByPeer_.find(PeerKey(peer));
  if (request && running != sessionByPeer_.end()) {
    // at() relies on every sessionByPeer_ value being a key of sessions_; ReapEndedSessions and
    // StopSessions remove both together.
    TransferSession& session = *sessions_.at(running->second);
    // A client whose first answer got lost repeats its request: ignore that.
    if (!session.PeerAnswered()) return;
    // A client that reuses its port for the next file has given up the last one.
    session.Abandon("replaced by a new request from the client");
    // The abandoned session stays in sessions_ until it reports its end. The byPeer->second == id
    // check in ReapEndedSessions keeps that from removing the new session's entry.
    sessionByPeer_.erase(running);
  }
  // A datagram that is no request, such as a stray DATA or ACK, still gets here and is refused as
  // an illegal operation.
  StartSession(listener, peer, local, packet);
}

void TftpServer::StartSession(int listener, const sockaddr_in& peer, const in_addr& local,
                              std::span<const std::byte> packet) {
  // Taken before setup, so the logged time includes opening the file and starting the thread.
  const auto started = Clock::now();
  // Blocking: the session waits for its client in a receive with a time-out.
  UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_addr = local;
  // Port 0 in bound gives the transfer a fresh ephemeral port, its own transfer ID.
  if (!socket.Valid() ||
      ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
    const int socketError = errno;
    // With no socket of its own, the refusal goes out from the listener.
    SendError(listener, TftpErrorCode::kNotDefined, "Server busy", peer);
    std::fprintf(stderr, "%s refused: no socket for the transfer: %s\n", PeerText(peer).c_str(),
                 std::strerror(socketError));
    return;
  }
  const int socketFd = socket.Get();
  auto refuse = [&](TftpErrorCode code, const std::string& text, const std::string& name) {
    SendError(socketFd, code, text, peer);
    std::fprintf(stderr, "%s \"%s\" refused: %s (error %u)\n", PeerText(peer).c_str(),
                 PrintableName(name).c_str(), text.c_str(), static_cast<unsigned>(code));
  };

  const ParsedRequest parsed = ParseRequest(packet);
  // A well-formed write request gets an access violation with its name logged. Any other bad
  // packet gets an illegal operation with no name.
  if (parsed.status == RequestStatus::kOk && parsed.request.opcode == TftpOpcode::kWriteRequest) {
    refuse(TftpErrorCode::kAccessViolation, "Write requests are not accepted",
           parsed.request.fileName);
    return;
  }
  if (parsed.status != RequestStatus::kOk) {
    refuse(TftpErrorCode::kIllegalOperation, "Illegal TFTP operation", "");
    return;
  }
  const TftpRequest& request = parsed.request;
  OpenedFile file = OpenServedFile(directory_.Get(), request.fileName);
  if (!file.fd.Valid()) {
    refuse(file.error, file.message, request.fileName);
    return;
  }
  const bool octet = request.mode == TftpMode::kOctet;
  const Negotiation negotiation =
      NegotiateOptions(request.options, octet ? std::optional<uint64_t>(file.size) : std::nullopt);
  if (negotiation.refused) {
    refuse(TftpErrorCode::kOptionRefused, negotiation.reason, request.fileName);
    return;
  }
  SetBuffers(socketFd);

  const uint64_t id = nextId_++;
  auto session = std::make_unique<TransferSession>(
      std::move(socket), peer, request.fileName, started,
      std::make_unique<Transfer>(FileSource(std::move(file.fd), request.mode), negotiation.options,
                                 timing_));
  // The callback runs on the session's thread, so it only goes through OnSessionEnded.
  if (const Status running = session->Start([this, id] { OnSessionEnded(id); }); !running) {
    // socketFd is still open here: it is owned by session, which lives to the end of this scope
    // and then stops and joins.
    SendError(socketFd, TftpErrorCode::kNotDefined, "Server busy", peer);
    std::fprintf(stderr, "%s \"%s\" refused: %s\n", PeerText(peer).c_str(),
                 PrintableName(request.fileName).c_str(), running.reason().c_str());
    return;
  }
  sessions_.emplace(id, std::move(session));
  // This overwrites any earlier entry for the same peer.
  sessionByPeer_[PeerKey(peer)] = id;
}

void TftpServer::OnSessionEnded(uint64_t id) {
  {
    // Pushed under the lock before the write, so the loop finds the id once it sees the event.
    const std::lock_guard lock(endedMutex_);
    ended_.push_back(id);
  }
  const uint64_t one = 1;
  // Only an overflowing count fails, and any count wakes the loop.
  [[maybe_unused]] const ssize_t written = ::write(endedEvent_.Get(), &one, sizeof one);
}

void TftpServer::ReapEndedSessions() {
  uint64_t count = 0;
  // Resets the event; the list says which sessions ended.
  [[maybe_unused]] const ssize_t read = ::read(endedEvent_.Get(), &count, sizeof count);
  std::vector<uint64_t> ended;
  {
    const std::lock_guard lock(endedMutex_);
    ended.swap(ended_);
  }
  for (const uint64_t id : ended) {
    const auto it = sessions_.find(id);
    // An id no longer in sessions_ is skipped.
    if (it == sessions_.end()) continue;
    // The thread has already reported its end, so this join waits only for its last steps.
    it->second->Join();
    const auto byPeer = sessionByPeer_.find(PeerKey(it->second->Peer()));
    if (byPeer != sessionByPeer_.end() && byPeer->second == id) sessionByPeer_.erase(byPeer);
    sessions_.erase(it);  // closes the socket
  }
  // The idle limit counts from the last transfer's end.
  lastActivity_ = Clock::now();
}

void TftpServer::StopSessions() {
  // Every session is told to stop before any is joined, so their threads wind down together and
  // not one after another.
  for (auto& [id, session] : sessions_) session->Stop();
  sessions_.clear();  // joins each
  sessionByPeer_.clear();
}
