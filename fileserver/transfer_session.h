#pragma once
// One transfer on a thread of its own: its socket (a fresh transfer ID), its
// Transfer, and a loop that sends what the transfer asks for and blocks in
// one receive until the client answers or the retransmission time is up, so
// that a block costs one receive and one send and no transfer waits behind
// another. It answers strangers on its port with error 5 and prints one line
// on standard error when the transfer ends.
//
// The server's thread creates it, starts it and may abandon or stop it; the
// session's own thread touches the Transfer and the socket's traffic. When the
// session ends by itself it calls `onEnd` from its thread; the server then
// joins it with Join().

#include <netinet/in.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "fileserver/transfer.h"
#include "util/status.h"
#include "util/unique_fd.h"

class TransferSession {
 public:
  using Clock = Transfer::Clock;

  TransferSession(UniqueFd socket, const sockaddr_in& peer, std::string fileName,
                  Clock::time_point started, std::unique_ptr<Transfer> transfer);
  TransferSession(const TransferSession&) = delete;
  TransferSession& operator=(const TransferSession&) = delete;
  // Stops and joins the thread when it still runs.
  ~TransferSession();

  // Starts the thread; `onEnd` is called from it once the transfer has ended
  // by itself (never after Stop()). A failure says why no thread started.
  Status Start(std::function<void()> onEnd);

  // Ends the transfer without a word to the peer; its line gives `reason`.
  void Abandon(const std::string& reason);
  // Ends the session at once, without its line: the server is going away.
  void Stop();
  void Join();

  const sockaddr_in& Peer() const { return peer_; }
  // True once the peer acknowledged anything (see Transfer::PeerAnswered).
  bool PeerAnswered() const { return peerAnswered_.load(std::memory_order_acquire); }

 private:
  static void* ThreadMain(void* self);
  void Serve();
  void ServeTransfer();
  // Sets the socket's receive time-out to what is left until `deadline`,
  // unless the one set already ends close enough to it.
  void ArmReceiveTimeout(Clock::time_point deadline, Clock::time_point now);
  void OnStranger(const sockaddr_in& from, std::span<const std::byte> packet);
  void Flush();
  // Sends the leading packets that one segmented send can carry; how many
  // it took, 0 when the route cannot segment.
  std::size_t SendSegmented(std::span<const std::span<const std::byte>> packets);
  void SendBatched(std::span<const std::span<const std::byte>> packets);
  void LogEnd() const;
  // Wakes the thread from its receive.
  void Interrupt();

  UniqueFd socket_;
  sockaddr_in peer_{};
  std::string fileName_;
  Clock::time_point started_;
  std::unique_ptr<Transfer> transfer_;
  std::unique_ptr<std::byte[]> receiveBuffer_;
  // Whether a window may go out as one send that the kernel cuts into
  // datagrams (UDP segmentation offload); the datagrams on the wire are the
  // same either way.
  bool segmentedSends_ = true;
  Clock::duration armedTimeout_ = Clock::duration::zero();
  std::function<void()> onEnd_;

  pthread_t thread_{};
  bool threadStarted_ = false;
  std::atomic<bool> peerAnswered_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> abandoned_{false};
  std::string abandonReason_;  // written before abandoned_ is set
};
