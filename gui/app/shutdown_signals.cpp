#include "app/shutdown_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace {

constexpr std::array<int, 3> kShutdownSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end as the handler sees it; -1 while no object listens.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void OnShutdownSignal(int number) {
  const int savedErrno = errno;
  const int fd = signalPipe.load();
  const auto byte = static_cast<unsigned char>(number);
  if (fd >= 0) {
    // A full pipe already holds a request to end; this byte is not needed.
    const ssize_t written = ::write(fd, &byte, 1);
    static_cast<void>(written);
  }
  errno = savedErrno;
}

}  // namespace

CShutdownSignals::CShutdownSignals(QObject* parent) : QObject(parent) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readFd_ = fds[0];
  writeFd_ = fds[1];
  signalPipe.store(writeFd_);
  notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &CShutdownSignals::Drain);

  struct sigaction action {};
  action.sa_handler = OnShutdownSignal;
  sigemptyset(&action.sa_mask);
  // Other threads' blocking calls resume after the handler.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kShutdownSignals.size(); ++i) {
    ::sigaction(kShutdownSignals[i], &action, &previous_[i]);
  }
}

CShutdownSignals::~CShutdownSignals() {
  if (!IsInstalled()) return;
  for (std::size_t i = 0; i < kShutdownSignals.size(); ++i) {
    ::sigaction(kShutdownSignals[i], &previous_[i], nullptr);
  }
  signalPipe.store(-1);
  ::close(writeFd_);
  ::close(readFd_);
}

void CShutdownSignals::Drain() {
  unsigned char numbers[16];
  for (;;) {
    const ssize_t count = ::read(readFd_, numbers, sizeof numbers);
    if (count <= 0) return;
    for (ssize_t i = 0; i < count; ++i) emit Received(numbers[i]);
  }
}
