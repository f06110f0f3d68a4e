#pragma once
// The server's front: one thread, one epoll set and one listening socket per
// served address. It answers refused requests with their TFTP error from a
// fresh transfer ID, as RFC 1350 asks, and hands each accepted request to a
// TransferSession that runs on a thread of its own, so that transfers never
// wait on one another. It may end itself after a time without any transfer.
// The object owns every socket and session; Run() blocks the calling thread.

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "fileserver/transfer.h"
#include "fileserver/transfer_session.h"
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

  TftpServer(const TftpServer&) = delete;
  TftpServer& operator=(const TftpServer&) = delete;
  // Ends every transfer still running, without its line.
  ~TftpServer();

 private:
  using Clock = Transfer::Clock;

  TftpServer(UniqueFd directory, std::vector<UniqueFd> listeners, uint16_t port, UniqueFd epoll,
             UniqueFd endedEvent, Transfer::Timing timing);

  void OnRequest(int listener);
  void StartSession(int listener, const sockaddr_in& peer, const in_addr& local,
                    std::span<const std::byte> packet);
  // Called from a session's thread when its transfer has ended.
  void OnSessionEnded(uint64_t id);
  // Joins and removes the sessions whose transfers have ended.
  void ReapEndedSessions();
  void StopSessions();
  // The time the idle limit is up, while no transfer runs.
  std::optional<Clock::time_point> IdleDeadline() const;

  UniqueFd directory_;
  std::vector<UniqueFd> listeners_;
  uint16_t port_;
  UniqueFd epoll_;
  Transfer::Timing timing_;
  uint64_t nextId_ = 0;
  // Sessions' threads report their end here and through the event.
  std::mutex endedMutex_;
  std::vector<uint64_t> ended_;
  UniqueFd endedEvent_;
  std::unordered_map<uint64_t, std::unique_ptr<TransferSession>> sessions_;
  // Requests retransmitted by a client whose transfer already runs are ignored.
  std::unordered_map<uint64_t, uint64_t> sessionByPeer_;
  std::vector<std::byte> receiveBuffer_;
  std::chrono::seconds idleLimit_{0};
  Clock::time_point lastActivity_;
};
