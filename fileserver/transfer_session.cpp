#include "fileserver/transfer_session.h"

#include <arpa/inet.h>
#include <netinet/udp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "fileserver/log_text.h"
#include "fileserver/tftp_packet.h"

namespace {

constexpr std::size_t kMaxDatagram = 65536;
constexpr std::size_t kMaxBatch = 64;
// What one segmented send may carry: the kernel's limit on segments, and the
// largest UDP payload.
constexpr std::size_t kMaxSegments = 64;
constexpr std::size_t kMaxSegmentedBytes = 65507;
// The session's stack holds a few small arrays; its buffers are on the heap.
constexpr std::size_t kThreadStackBytes = 256 * 1024;
// A receive time-out that ends this close to the deadline is left as it is,
// so that the common case (an answer soon after a send) costs no call.
constexpr auto kTimeoutSlack = std::chrono::milliseconds(2);

const char* StateText(Transfer::State state) {
  switch (state) {
    case Transfer::State::kDone:
      return "sent";
    case Transfer::State::kTimedOut:
      return "failed";
    case Transfer::State::kAbortedByPeer:
      return "aborted";
    case Transfer::State::kFailed:
      return "failed";
    case Transfer::State::kRunning:
      break;
  }
  return "running";
}

bool SamePeer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

void SendTo(int fd, std::span<const std::byte> packet, const sockaddr_in& to) {
  // A lost datagram is recovered by the retransmission time-out.
  (void)::sendto(fd, packet.data(), packet.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

}  // namespace

TransferSession::TransferSession(UniqueFd socket, const sockaddr_in& peer, std::string fileName,
                                 Clock::time_point started, std::unique_ptr<Transfer> transfer)
    : socket_(std::move(socket)),
      peer_(peer),
      fileName_(std::move(fileName)),
      started_(started),
      transfer_(std::move(transfer)),
      receiveBuffer_(std::make_unique_for_overwrite<std::byte[]>(kMaxDatagram)) {}

TransferSession::~TransferSession() {
  Stop();
  Join();
}

Status TransferSession::Start(std::function<void()> onEnd) {
  onEnd_ = std::move(onEnd);
  pthread_attr_t attributes;
  if (const int error = ::pthread_attr_init(&attributes); error != 0) {
    return Status::FromErrno("cannot start a thread for the transfer", error);
  }
  (void)::pthread_attr_setstacksize(&attributes, kThreadStackBytes);
  const int error = ::pthread_create(&thread_, &attributes, &TransferSession::ThreadMain, this);
  ::pthread_attr_destroy(&attributes);
  if (error != 0) return Status::FromErrno("cannot start a thread for the transfer", error);
  threadStarted_ = true;
  return {};
}

void TransferSession::Abandon(const std::string& reason) {
  if (abandoned_.load(std::memory_order_acquire)) return;
  abandonReason_ = reason;
  abandoned_.store(true, std::memory_order_release);
  Interrupt();
}

void TransferSession::Stop() {
  stopped_.store(true, std::memory_order_release);
  Interrupt();
}

void TransferSession::Join() {
  if (!threadStarted_) return;
  ::pthread_join(thread_, nullptr);
  threadStarted_ = false;
}

void TransferSession::Interrupt() {
  // A receive on a socket shut for reading returns at once, after what is
  // queued already.
  if (socket_.Valid()) ::shutdown(socket_.Get(), SHUT_RD);
}

void* TransferSession::ThreadMain(void* self) {
  static_cast<TransferSession*>(self)->Serve();
  return nullptr;
}

void TransferSession::Serve() {
  ServeTransfer();
  if (transfer_->GetState() == Transfer::State::kRunning) return;  // stopped
  LogEnd();
  if (onEnd_) onEnd_();
}

void TransferSession::ServeTransfer() {
  transfer_->Start(Clock::now());
  Flush();
  while (transfer_->GetState() == Transfer::State::kRunning) {
    const Clock::time_point now = Clock::now();
    if (transfer_->Deadline() <= now) {
      transfer_->OnTimer(now);
      Flush();
      continue;
    }
    ArmReceiveTimeout(transfer_->Deadline(), now);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = ::recvfrom(socket_.Get(), receiveBuffer_.get(), kMaxDatagram, 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) continue;  // the time-out (checked above), a signal
    // Replaced before the server went away: the line still says so.
    if (got == 0 && abandoned_.load(std::memory_order_acquire)) {
      transfer_->Abandon(abandonReason_);
      return;
    }
    if (got == 0 && stopped_.load(std::memory_order_acquire)) return;
    const std::span<const std::byte> packet(receiveBuffer_.get(), static_cast<std::size_t>(got));
    if (fromLength != sizeof from || from.sin_family != AF_INET || !SamePeer(from, peer_)) {
      OnStranger(from, packet);
      continue;
    }
    transfer_->OnPacket(packet, Clock::now());
    if (transfer_->PeerAnswered()) peerAnswered_.store(true, std::memory_order_release);
    Flush();
  }
}

void TransferSession::ArmReceiveTimeout(Clock::time_point deadline, Clock::time_point now) {
  const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - now);
  // Ending a little early only costs one more turn of the loop.
  if (armedTimeout_ != Clock::duration::zero() && left <= armedTimeout_ + kTimeoutSlack &&
      left + kTimeoutSlack >= armedTimeout_) {
    return;
  }
  // Never zero: a zero time-out would wait for ever.
  const auto micros = std::max<int64_t>(left.count(), 1);
  timeval wait{};
  wait.tv_sec = static_cast<time_t>(micros / 1'000'000);
  wait.tv_usec = static_cast<suseconds_t>(micros % 1'000'000);
  if (::setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0) {
    armedTimeout_ = std::chrono::microseconds(micros);
  }
}

void TransferSession::OnStranger(const sockaddr_in& from, std::span<const std::byte> packet) {
  if (from.sin_family != AF_INET) return;
  // Never answer an error packet, so two servers cannot keep each other busy.
  if (PeekOpcode(packet) == static_cast<uint16_t>(TftpOpcode::kError)) return;
  SendTo(socket_.Get(), BuildErrorPacket(TftpErrorCode::kUnknownTransferId, "Unknown transfer ID"),
         from);
}

void TransferSession::Flush() {
  const auto& outgoing = transfer_->Outgoing();
  if (outgoing.size() == 1) {
    SendTo(socket_.Get(), outgoing.front(), peer_);
    return;
  }
  std::span<const std::span<const std::byte>> rest(outgoing);
  while (!rest.empty() && segmentedSends_) {
    const std::size_t sent = SendSegmented(rest);
    if (sent == 0) break;
    rest = rest.subspan(sent);
  }
  SendBatched(rest);
}

std::size_t TransferSession::SendSegmented(std::span<const std::span<const std::byte>> packets) {
  // The kernel cuts one send into datagrams of the first packet's size, the
  // last one shorter: the packets that fit that pattern go together.
  const std::size_t segment = packets.front().size();
  std::size_t count = 0;
  std::size_t bytes = 0;
  while (count < packets.size() && count < kMaxSegments && packets[count].size() <= segment &&
         bytes + packets[count].size() <= kMaxSegmentedBytes) {
    bytes += packets[count].size();
    ++count;
    if (packets[count - 1].size() < segment) break;
  }
  if (count == 1) {
    SendTo(socket_.Get(), packets.front(), peer_);
    return 1;
  }

  iovec iovs[kMaxSegments];
  for (std::size_t i = 0; i < count; ++i) {
    iovs[i] = {const_cast<std::byte*>(packets[i].data()), packets[i].size()};
  }
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint16_t))] = {};
  msghdr message{};
  message.msg_name = &peer_;
  message.msg_namelen = sizeof peer_;
  message.msg_iov = iovs;
  message.msg_iovlen = count;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_UDP;
  header->cmsg_type = UDP_SEGMENT;
  header->cmsg_len = CMSG_LEN(sizeof(uint16_t));
  const auto segmentSize = static_cast<uint16_t>(segment);
  std::memcpy(CMSG_DATA(header), &segmentSize, sizeof segmentSize);
  if (::sendmsg(socket_.Get(), &message, MSG_DONTWAIT) >= 0) return count;
  if (errno == EAGAIN || errno == ENOBUFS) return count;  // lost, as a datagram may be
  // No segmentation on this route (an old kernel, a segment above the MTU):
  // the transfer sends its datagrams one by one from now on.
  segmentedSends_ = false;
  return 0;
}

void TransferSession::SendBatched(std::span<const std::span<const std::byte>> packets) {
  // A window goes out back to back with one system call per batch.
  iovec iovs[kMaxBatch];
  mmsghdr messages[kMaxBatch];
  for (std::size_t start = 0; start < packets.size(); start += kMaxBatch) {
    const std::size_t count = std::min(kMaxBatch, packets.size() - start);
    for (std::size_t i = 0; i < count; ++i) {
      const auto& packet = packets[start + i];
      iovs[i] = {const_cast<std::byte*>(packet.data()), packet.size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = &peer_;
      messages[i].msg_hdr.msg_namelen = sizeof peer_;
      messages[i].msg_hdr.msg_iov = &iovs[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    std::size_t sent = 0;
    while (sent < count) {
      const int n = ::sendmmsg(socket_.Get(), messages + sent, static_cast<unsigned>(count - sent),
                               MSG_DONTWAIT);
      if (n <= 0) break;  // the rest is recovered by retransmission
      sent += static_cast<std::size_t>(n);
    }
  }
}

void TransferSession::LogEnd() const {
  const Transfer& transfer = *transfer_;
  const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  std::string outcome = StateText(transfer.GetState());
  if (!transfer.Reason().empty()) outcome += ": " + PrintableName(transfer.Reason());
  std::fprintf(stderr, "%s \"%s\" %" PRIu64 " bytes in %.3f s, %s\n", PeerText(peer_).c_str(),
               PrintableName(fileName_).c_str(), transfer.BytesAcknowledged(), seconds,
               outcome.c_str());
}
