#pragma once
// The server's event loop: one thread, one epoll set, one listening socket per
// served address and one socket per transfer (a fresh transfer ID as RFC 1350 asks), and one
// timer heap for the retransmissions of every transfer. It answers refused
// requests with their TFTP error, answers strangers on a transfer's port with
// error 5 and prints one line per transfer on standard error. It may end
// itself after a time without any transfer.
// The object owns every socket and transfer; Run() blocks the calling thread.

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <queue>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "fileserver/transfer.h"
#include "util/status.h"
#include "util/unique_fd.h"

class TftpServer {
 public:
  // Binds a listening socket to each of `addresses` (one to every local
  // address when empty); a failure says in one line why. `directory` is a
  // descriptor of the served folder. With `port` 0 the system chooses a free
  // port for the first address and the others are bound to the same one.
  static Result<std::unique_ptr<TftpServer>> Create(UniqueFd directory,
                                                    const std::vector<in_addr>& addresses,
                                                    uint16_t port, Transfer::Timing timing);

  // The port every listening socket is bound to.
  uint16_t Port() const { return port_; }

  enum class RunEnd {
    kStopped,  // `stopFd` became readable
    kIdle,     // no request and no transfer for the idle limit
    kFailed,   // the event loop itself failed
  };

  // Serves until `stopFd` becomes readable (a signalfd, an eventfd), or until
  // no request came and no transfer ran for `idleLimit` (never when zero).
  RunEnd Run(int stopFd, std::chrono::seconds idleLimit = std::chrono::seconds::zero());

 private:
  using Clock = Transfer::Clock;

  struct Session {
    UniqueFd socket;
    sockaddr_in peer{};
    std::string fileName;
    Clock::time_point started;
    std::unique_ptr<Transfer> transfer;
    // Whether a window may go out as one send that the kernel cuts into
    // datagrams (UDP segmentation offload); the datagrams on the wire are
    // the same either way.
    bool segmentedSends = true;
  };

  TftpServer(UniqueFd directory, std::vector<UniqueFd> listeners, uint16_t port, UniqueFd epoll,
             Transfer::Timing timing);

  void OnRequest(int listener);
  void OnSessionReadable(uint64_t id);
  void OnTimers(Clock::time_point now);
  void StartSession(int listener, const sockaddr_in& peer, const in_addr& local,
                    std::span<const std::byte> packet);
  void Flush(Session& session);
  // Sends the leading packets that one segmented send can carry; how many
  // it took, 0 when the route cannot segment.
  std::size_t SendSegmented(Session& session, std::span<const std::span<const std::byte>> packets);
  void SendBatched(Session& session, std::span<const std::span<const std::byte>> packets);
  // Removes the session when its transfer has ended; true when it did.
  bool FinishIfEnded(uint64_t id, Session& session);
  int NextTimeoutMs(Clock::time_point now) const;
  // The time the idle limit is up, while no transfer runs.
  std::optional<Clock::time_point> IdleDeadline() const;

  UniqueFd directory_;
  std::vector<UniqueFd> listeners_;
  uint16_t port_;
  UniqueFd epoll_;
  Transfer::Timing timing_;
  uint64_t nextId_;  // 0: the stop descriptor, 1 to listeners_.size(): the listeners
  std::unordered_map<uint64_t, Session> sessions_;
  // Requests retransmitted by a client whose transfer already runs are ignored.
  std::unordered_map<uint64_t, uint64_t> sessionByPeer_;
  // One entry per session; an entry may be earlier than the session's deadline
  // and is then pushed again, so that an ACK never has to touch the heap.
  using TimerEntry = std::pair<Clock::time_point, uint64_t>;
  std::priority_queue<TimerEntry, std::vector<TimerEntry>, std::greater<>> timers_;
  std::vector<std::byte> receiveBuffer_;
  std::chrono::seconds idleLimit_{0};
  Clock::time_point lastActivity_;
};
