/*
 * Turns the SERVER section of the settings file into a ServerConfig and refuses the first bad
 * value with a one-line reason. The file is first opened once to prove it can be read. The keys
 * are then read and checked in this order: Directory, Port, IdleSeconds, Address. A failure
 * returns at once, so only the first bad key is reported.
 */
#include "fileserver/server_config.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

#include "util/ini_file.h"

namespace {

constexpr std::size_t kMaxValueChars = 1023;
constexpr unsigned kTftpPort = 69;
constexpr unsigned kFirstUnprivilegedPort = 1024;
constexpr unsigned kAnyFreePort = 0;
constexpr unsigned kMaxIdleSeconds = 24 * 60 * 60;

// A whole number in [low, high], nothing else.
bool ParseNumber(const std::string& text, unsigned low, unsigned high, unsigned& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Only spaces and tabs are cut, from both ends. A text of blanks alone, or an empty one, gives an
// empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "a.b.c.d, e.f.g.h": false on an item that is no IPv4 address.
bool ParseAddresses(std::string_view text, std::vector<in_addr>& addresses) {
  // A blank Address yields no addresses, which the header reads as every local address.
  if (Trimmed(text).empty()) return true;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string item(Trimmed(text.substr(0, comma)));
    in_addr address{};
    if (inet_pton(AF_INET, item.c_str(), &address) != 1) return false;
    const bool listed = std::any_of(addresses.begin(), addresses.end(), [&](const in_addr& known) {
      return known.s_addr == address.s_addr;
    });
    if (!listed) addresses.push_back(address);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

Result<ServerConfig> LoadServerConfig(const std::filesystem::path& iniFile) {
  ServerConfig config;
  // A missing or unreadable file would otherwise read as one without keys.
  const int probe = ::open(iniFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (probe < 0) {
    return Status::FromErrno("cannot read the settings file " + iniFile.string());
  }
  ::close(probe);

  const std::string directory = ReadIniString(iniFile, "SERVER", "Directory", "", kMaxValueChars);
  if (directory.empty()) {
    return Status::Failure("no Directory in section SERVER of " + iniFile.string());
  }
  // operator/ keeps an absolute Directory as it is. A relative "boot" next to
  // "/etc/fs/FileServer.ini" becomes "/etc/fs/boot".
  config.directory = iniFile.parent_path() / directory;

  const std::string port = ReadIniString(iniFile, "SERVER", "Port", "69", kMaxValueChars);
  unsigned value = 0;
  // The range 0 to 65535 makes the uint16_t cast below lossless.
  if (!ParseNumber(port, 0, 65535, value)) {
    return Status::Failure("invalid Port \"" + port + "\" in " + iniFile.string());
  }
  // 0 (any free port), 69 and 1024 or above pass. For example, 80 and 1023 are refused.
  if (value != kAnyFreePort && value < kFirstUnprivilegedPort && value != kTftpPort) {
    return Status::Failure("Port " + port + " in " + iniFile.string() +
                           " is refused: below 1024 only the TFTP port 69 is served");
  }
  config.port = static_cast<uint16_t>(value);

  const std::string idle = ReadIniString(iniFile, "SERVER", "IdleSeconds", "300", kMaxValueChars);
  unsigned idleSeconds = 0;
  // The range is 0 to 86400 seconds, one day.
  if (!ParseNumber(idle, 0, kMaxIdleSeconds, idleSeconds)) {
    return Status::Failure("invalid IdleSeconds \"" + idle + "\" in " + iniFile.string() +
                           " (0 to " + std::to_string(kMaxIdleSeconds) + ")");
  }
  config.idleLimit = std::chrono::seconds(idleSeconds);

  const std::string address = ReadIniString(iniFile, "SERVER", "Address", "", kMaxValueChars);
  if (!ParseAddresses(address, config.addresses)) {
    return Status::Failure("invalid Address \"" + address + "\" in " + iniFile.string());
  }
  return config;
}
