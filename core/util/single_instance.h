#pragma once
// CSingleInstanceLock: one copy of the program (or devicectl) per user at a
// time, because two processes on the device ports take each other's
// datagrams. The lock is an exclusive flock on a file named after the lock in
// the session's runtime folder ($XDG_RUNTIME_DIR), else in the program's
// private runtime folder under the temporary directory (see
// PrivateRuntimeDirectory); the kernel releases it when the process ends,
// however it ends. The holder removes its lock file when it lets go, and then
// the private runtime folder when nothing is left in it, so a run leaves
// nothing behind.
//
// Construct once on the main thread and keep the object for the process's
// lifetime, after everything else that uses the runtime folder; it is not
// copyable.

#include <filesystem>
#include <string>
#include <string_view>

inline constexpr std::string_view kSingleInstanceName = "Zorva_Linvoro";

class CSingleInstanceLock {
 public:
  enum class State { kHeld, kHeldElsewhere, kFailed };

  static std::filesystem::path LockPath(std::string_view name = kSingleInstanceName);

  // Tries once, without waiting.
  explicit CSingleInstanceLock(std::string_view name = kSingleInstanceName);
  ~CSingleInstanceLock();
  CSingleInstanceLock(const CSingleInstanceLock&) = delete;
  CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

  State state() const { return state_; }
  bool IsHeld() const { return state_ == State::kHeld; }
  // For kFailed: one line for the user that says why.
  const std::string& Error() const { return error_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  State state_ = State::kFailed;
  std::string error_;
};
