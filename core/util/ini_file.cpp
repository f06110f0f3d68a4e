#include "util/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "util/ini_document.h"
#include "util/unique_fd.h"
#include "util/utf8.h"

namespace {

// Identifies one version of a file; a rewrite through rename changes the inode,
// an edit in place changes the size or the modification time.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static FileStamp Of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  }
  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

struct CachedDocument {
  FileStamp stamp;
  std::shared_ptr<const IniDocument> document;
};

// Language files are read on every translated text, so parsed files are kept
// and shared; a handful of files are ever read, the bound only guards misuse.
constexpr std::size_t kMaxCachedFiles = 32;
std::mutex cacheMutex;
std::unordered_map<std::string, CachedDocument> cache;

// Read-modify-write of a file must not interleave with another writer of this process.
std::mutex writeMutex;

bool ReadAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// nullptr when the file cannot be opened or read. An unchanged file costs one
// stat(); the stamp stored is the one of the descriptor actually read.
std::shared_ptr<const IniDocument> LoadDocument(const std::filesystem::path& file) {
  const std::string key = file.string();
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  {
    std::lock_guard lock(cacheMutex);
    const auto found = cache.find(key);
    if (found != cache.end() && found->second.stamp == FileStamp::Of(info))
      return found->second.document;
  }
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  std::string bytes;
  if (!ReadAll(fd.Get(), bytes)) return nullptr;
  auto document = std::make_shared<const IniDocument>(DecodeIniBytes(bytes).text);
  std::lock_guard lock(cacheMutex);
  if (cache.size() >= kMaxCachedFiles && cache.find(key) == cache.end()) cache.clear();
  cache[key] = {FileStamp::Of(info), document};
  return document;
}

void ForgetDocument(const std::filesystem::path& file) {
  std::lock_guard lock(cacheMutex);
  cache.erase(file.string());
}

// The file that a write must replace: the target of a symbolic link, so that
// the rename does not turn the link into a plain file.
std::filesystem::path WriteTarget(const std::filesystem::path& file) {
  std::error_code error;
  const auto resolved = std::filesystem::canonical(file, error);
  return error ? file : resolved;
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

Status ReplaceFile(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
  std::string temporary = target.string() + ".XXXXXX";
  UniqueFd fd(::mkstemp(temporary.data()));
  if (fd.Get() < 0) return Status::FromErrno("cannot write beside " + Quoted(target));
  const bool written = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) &&
                       ::fsync(fd.Get()) == 0 && ::close(fd.Release()) == 0;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    Status failure = Status::FromErrno("cannot write " + Quoted(target));
    ::unlink(temporary.c_str());
    return failure;
  }
  return {};
}

}  // namespace

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue,
                          std::size_t maxChars) {
  const auto document = LoadDocument(file);
  const std::string* value = document ? document->Find(section, key) : nullptr;
  const std::string fallback = value ? std::string() : RepairUtf8(defaultValue);
  return std::string(CutToUtf16Units(value ? *value : fallback, maxChars));
}

std::shared_ptr<const IniDocument> LoadIniDocument(const std::filesystem::path& file) {
  return LoadDocument(file);
}

Status WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                     const std::filesystem::path& file) {
  std::lock_guard lock(writeMutex);
  const std::filesystem::path target = WriteTarget(file);

  IniText contents;
  mode_t mode = 0644;
  UniqueFd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() >= 0) {
    struct stat info {};
    std::string bytes;
    if (::fstat(fd.Get(), &info) != 0) return Status::FromErrno("cannot read " + Quoted(target));
    if (!S_ISREG(info.st_mode)) return Status::Failure(Quoted(target) + " is not a regular file");
    if (!ReadAll(fd.Get(), bytes)) return Status::FromErrno("cannot read " + Quoted(target));
    mode = info.st_mode & 07777;
    contents = DecodeIniBytes(bytes);
  } else if (errno != ENOENT) {
    return Status::FromErrno("cannot open " + Quoted(target));
  }

  std::optional<std::string> edited = SetIniValue(contents.text, section, key, value);
  if (!edited) {
    return Status::Failure("cannot write the key \"" + std::string(key) + "\" of [" +
                           std::string(section) + "] in " + Quoted(target) +
                           ": a name or the value does not fit on one line");
  }
  contents.text = std::move(*edited);
  if (Status replaced = ReplaceFile(target, EncodeIniText(contents), mode); !replaced) {
    return replaced;
  }
  // The stamp would change anyway; forgetting also covers a reused inode.
  ForgetDocument(file);
  ForgetDocument(target);
  return {};
}
