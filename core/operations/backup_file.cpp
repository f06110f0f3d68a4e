/*
 * Writes and reads configuration backup files with POSIX calls. WriteBackupFile turns the backup
 * into JSON with BackupJson, writes it to a new mkstemp file beside the target, syncs and closes
 * that file, then renames it over the target. ReadBackupFile checks that the path is a regular
 * file no larger than kMaxBackupFileSize, reads it whole and passes the bytes to ParseBackupJson.
 * Each descriptor is held in a UniqueFd.
 */
#include "operations/backup_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/unique_fd.h"

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Loops because one write may take only part of the bytes. An interrupted call is retried; any
// other error, or a write of zero bytes, gives false.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// Only colons are replaced, so "00:11:22:33:44:55" becomes "00-11-22-33-44-55.json", and other
// characters pass through unchanged.
std::string BackupFileName(std::string_view mac) {
  std::string name(mac);
  std::replace(name.begin(), name.end(), ':', '-');
  return name + ".json";
}

Status WriteBackupFile(const std::filesystem::path& path, const ConfigurationBackup& backup) {
  // mkstemp replaces the six X's in place with a unique suffix. The temporary file therefore sits
  // in the target's own directory, and rename can replace the target there.
  std::string temporary = path.string() + ".XXXXXX";
  // mkstemp creates the file with mode 0600.
  UniqueFd fd(::mkstemp(temporary.data()));
  if (!fd.Valid()) return Status::FromErrno("cannot write beside " + Quoted(path));
  // fsync comes before the rename, so the renamed file holds the written bytes. Release hands the
  // descriptor to close, so a failed close counts as a failed write.
  const bool written = WriteAll(fd.Get(), BackupJson(backup)) && ::fsync(fd.Get()) == 0 &&
                       ::close(fd.Release()) == 0;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // The status is built from errno before unlink runs. The temporary file is then removed on any
    // failure, whether the write, sync, close or rename failed.
    Status failure = Status::FromErrno("cannot write " + Quoted(path));
    ::unlink(temporary.c_str());
    return failure;
  }
  return {};
}

Result<ConfigurationBackup> ReadBackupFile(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return Status::FromErrno("cannot open " + Quoted(path));
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return Status::FromErrno("cannot read " + Quoted(path));
  if (!S_ISREG(info.st_mode)) return Status::Failure(Quoted(path) + " is not a regular file");
  if (static_cast<std::size_t>(info.st_size) > kMaxBackupFileSize) {
    return Status::Failure(Quoted(path) + " is not a device configuration file: it is " +
                           std::to_string(info.st_size) + " bytes long");
  }
  // One byte more than the limit is allocated. If the file grew after fstat, the loop fills the
  // buffer, and the size check below catches it.
  std::string bytes(kMaxBackupFileSize + 1, '\0');
  std::size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = ::read(fd.Get(), bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Status::FromErrno("cannot read " + Quoted(path));
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  if (size > kMaxBackupFileSize) {
    return Status::Failure(Quoted(path) + " is not a device configuration file: it is too long");
  }
  bytes.resize(size);
  Result<ConfigurationBackup> backup = ParseBackupJson(bytes);
  if (!backup) return backup.status().Within(Quoted(path).c_str());
  return backup;
}
