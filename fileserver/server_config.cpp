#include "fileserver/server_config.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

#include "util/ini_file.h"

namespace {

constexpr std::size_t kMaxValueChars = 1023;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "a.b.c.d, e.f.g.h": false on an item that is no IPv4 address.
bool ParseAddresses(std::string_view text, std::vector<in_addr>& addresses) {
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

ConfigResult LoadServerConfig(const std::filesystem::path& iniFile) {
  ConfigResult result;
  // A missing or unreadable file would otherwise read as one without keys.
  const int probe = ::open(iniFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (probe < 0) {
    result.error =
        "cannot read the settings file " + iniFile.string() + ": " + std::strerror(errno);
    return result;
  }
  ::close(probe);

  const std::string directory = ReadIniString(iniFile, "SERVER", "Directory", "", kMaxValueChars);
  if (directory.empty()) {
    result.error = "no Directory in section SERVER of " + iniFile.string();
    return result;
  }
  result.config.directory = iniFile.parent_path() / directory;

  const std::string port = ReadIniString(iniFile, "SERVER", "Port", "69", kMaxValueChars);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
    result.error = "invalid Port \"" + port + "\" in " + iniFile.string();
    return result;
  }
  result.config.port = static_cast<uint16_t>(value);

  const std::string address = ReadIniString(iniFile, "SERVER", "Address", "", kMaxValueChars);
  if (!ParseAddresses(address, result.config.addresses)) {
    result.error = "invalid Address \"" + address + "\" in " + iniFile.string();
    return result;
  }
  result.ok = true;
  return result;
}
