/*
 * Sets apart one firmware file for a TFTP server. Create checks the addresses and the runtime
 * path, opens the file and clears folders left by runs that have ended. It then makes a fresh
 * mkdtemp folder named after this process. Stage hard-links or copies the file into that folder's
 * served subfolder, and WriteSettings writes the server's INI file beside it. The object owns the
 * folder as soon as it exists, so any failing step just returns and the destructor removes
 * everything.
 */
#include "util/firmware_staging.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "util/ini_file.h"
#include "util/process_identity.h"
#include "util/runtime_directory.h"
#include "util/unique_fd.h"

namespace {

constexpr std::size_t kCopyChunkBytes = 1 << 20;

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Copies the whole of `from` (read from its start) to `to`; errno tells why not.
bool CopyAll(int from, int to) {
  std::string buffer(kCopyChunkBytes, '\0');
  off_t offset = 0;
  for (;;) {
    // pread with its own offset reads from the start whatever the descriptor's current position
    // is.
    const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    offset += got;
    // write may accept only part of a chunk; the loop keeps writing from where it stopped until
    // all got bytes are out.
    for (ssize_t written = 0; written < got;) {
      const ssize_t put =
          ::write(to, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      written += put;
    }
  }
}

constexpr std::string_view kFolderPrefix = "upgrade-";

// The process named by "upgrade-PID-START-XXXXXX"; nullopt for another name.
std::optional<ProcessIdentity> OwnerOf(std::string_view name) {
  // The caller has already checked the prefix; only the part after it is parsed.
  name.remove_prefix(kFolderPrefix.size());
  const std::size_t pidEnd = name.find('-');
  if (pidEnd == std::string_view::npos) return std::nullopt;
  const std::size_t startEnd = name.find('-', pidEnd + 1);
  if (startEnd == std::string_view::npos) return std::nullopt;
  std::string identity(name.substr(0, startEnd));
  // Example: "upgrade-1234-98765-Ab12Cd" leaves "1234-98765-Ab12Cd", so pidEnd is 4, startEnd is
  // 10, and ParseIdentity gets "1234 98765". A name without both dashes gives nullopt.
  identity[pidEnd] = ' ';
  return ParseIdentity(identity);
}

std::string JoinAddresses(const std::vector<std::string>& addresses) {
  std::string joined;
  for (const std::string& address : addresses) joined += (joined.empty() ? "" : ",") + address;
  return joined;
}

}  // namespace

Result<std::unique_ptr<CFirmwareStaging>> CFirmwareStaging::Create(
    const std::filesystem::path& firmware, const ServerSettings& settings) {
  const Result<std::filesystem::path> runtime = PrivateRuntimeDirectory();
  if (!runtime) return runtime.status();
  return Create(firmware, settings, *runtime);
}

void CFirmwareStaging::RemoveAbandoned(const std::filesystem::path& runtimeDirectory) {
  std::error_code error;
  // With an error code, a missing or unreadable directory yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(runtimeDirectory, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kFolderPrefix)) continue;
    // lstat does not follow a symlink, so only real folders owned by this effective user are
    // touched.
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    const std::optional<ProcessIdentity> owner = OwnerOf(name);
    // A folder whose name does not parse is treated like one whose owner has ended.
    if (owner && IsRunning(*owner)) continue;
    // Its own server: the pid file names that very process, or nothing.
    const auto server = ReadPidFile(entry.path() / kServerPidFileName);
    // While its server still runs and cannot be ended, the folder is kept; with no pid file it is
    // removed at once.
    if (server && !EndProcess(*server)) continue;
    std::filesystem::remove_all(entry.path(), error);
  }
}

Result<std::unique_ptr<CFirmwareStaging>> CFirmwareStaging::Create(
    const std::filesystem::path& firmware, const ServerSettings& settings,
    const std::filesystem::path& runtimeDirectory) {
  for (const std::string& address : settings.addresses) {
    in_addr parsed{};
    // Each address must be a dotted IPv4 address; this is checked before anything is created.
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
      return Status::Failure("invalid address \"" + address + "\" for the file server");
    }
  }
  // The server's parameters group a path in double quotes.
  if (runtimeDirectory.string().find('"') != std::string::npos) {
    return Status::Failure("cannot hand the folder " + runtimeDirectory.string() +
                           " to the file server: its path holds a double quote");
  }
  // Non-blocking, so that a FIFO picked by mistake cannot hang the open.
  UniqueFd source(::open(firmware.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!source.Valid()) {
    return Status::FromErrno("cannot open the firmware file " + Quoted(firmware));
  }
  // Runs before this run's own folder exists, so that folder can never be taken as abandoned.
  RemoveAbandoned(runtimeDirectory);
  // Named after this process, so that a later upgrade can tell whether the
  // run that made it still goes on.
  std::string owner;
  if (const std::optional<ProcessIdentity> self = IdentifyProcess(::getpid())) {
    // Example: pid 4321 started at tick 777 gives "upgrade-4321-777-XXXXXX"; with no identity the
    // name is "upgrade-XXXXXX".
    owner = std::to_string(self->pid) + "-" + std::to_string(self->startTime) + "-";
  }
  std::string pattern =
      (runtimeDirectory / (std::string(kFolderPrefix) + owner + "XXXXXX")).string();
  // mkdtemp fills in the X's in place and creates the folder with mode 0700, so pattern then holds
  // the real path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Status::FromErrno("cannot create a private folder for the firmware in " +
                             Quoted(runtimeDirectory));
  }
  // From here on the destructor removes whatever was made.
  std::unique_ptr<CFirmwareStaging> staging(new CFirmwareStaging(pattern));
  if (Status staged = staging->Stage(source.Get(), firmware); !staged) return staged;
  // The settings are written only after the file is staged.
  if (Status written = staging->WriteSettings(settings); !written) return written;
  return staging;
}

CFirmwareStaging::CFirmwareStaging(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

CFirmwareStaging::~CFirmwareStaging() {
  std::error_code ignored;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(directory_, ignored);
}

Status CFirmwareStaging::Stage(int source, const std::filesystem::path& firmware) {
  struct stat info {};
  // fstat checks the opened descriptor itself, not a path that could now name another file.
  if (::fstat(source, &info) != 0) {
    return Status::FromErrno("cannot read the firmware file " + Quoted(firmware));
  }
  if (S_ISDIR(info.st_mode)) {
    return Status::Failure("the firmware file " + Quoted(firmware) + " is a folder, not a file");
  }
  if (!S_ISREG(info.st_mode)) {
    return Status::Failure("the firmware file " + Quoted(firmware) + " is not a regular file");
  }
  fileName_ = firmware.filename().string();
  // The size is taken before staging and compared with the staged file afterwards.
  fileSize_ = static_cast<uint64_t>(info.st_size);
  if (::mkdir(ServedDirectory().c_str(), 0700) != 0) {
    return Status::FromErrno("cannot create the folder " + Quoted(ServedDirectory()));
  }
  const std::filesystem::path staged = StagedFile();
  // The descriptor's own file, so that the file checked above is the one staged.
  const std::string opened = "/proc/self/fd/" + std::to_string(source);
  // AT_SYMLINK_FOLLOW on the /proc/self/fd entry links the opened file rather than the proc link
  // itself.
  linked_ = ::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, staged.c_str(), AT_SYMLINK_FOLLOW) == 0;
  if (!linked_) {
    // Another file system, or a file the user may not link (protected_hardlinks).
    UniqueFd copy(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // close is checked because a write error can show only when closing; Release keeps UniqueFd
    // from closing the descriptor a second time.
    if (!copy.Valid() || !CopyAll(source, copy.Get()) || ::close(copy.Release()) != 0) {
      return Status::FromErrno("cannot copy the firmware file " + Quoted(firmware) + " to " +
                               Quoted(ServedDirectory()));
    }
  }
  struct stat stagedInfo {};
  // This check covers both a link and a copy, for example a copy cut short.
  if (::stat(staged.c_str(), &stagedInfo) != 0 ||
      static_cast<uint64_t>(stagedInfo.st_size) != fileSize_) {
    return Status::Failure("the copy of " + Quoted(firmware) + " in " + Quoted(ServedDirectory()) +
                           " does not have the file's " + std::to_string(fileSize_) + " bytes");
  }
  return {};
}

Status CFirmwareStaging::WriteSettings(const ServerSettings& settings) const {
  const std::filesystem::path file = SettingsFile();
  Status written = WriteIniValue("SERVER", "Directory", ServedDirectory().string(), file);
  if (written) written = WriteIniValue("SERVER", "Port", std::to_string(settings.port), file);
  // Address is left out when no address is given, which the header says means every local address.
  if (written && !settings.addresses.empty()) {
    written = WriteIniValue("SERVER", "Address", JoinAddresses(settings.addresses), file);
  }
  return written.Within("cannot write the file server's settings");
}
