#pragma once
// What FileServer and the program that starts it agree on: once every
// listening socket is bound and the server has given up its privileges, it
// prints one line on standard output that starts with this text and names
// where it listens ("FileServer: listening on UDP 10.77.0.1:69", or
// "... 10.77.0.1:40123, 10.77.0.2:40123" for several addresses), with the
// port it bound, which is the one the system chose when its settings asked
// for port 0. Before that line it has served nothing; when it cannot listen
// it prints its reason on standard error instead and ends with a non-zero
// status.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr std::string_view kFileServerReadyPrefix = "FileServer: listening on UDP ";

// The port named by a ready line; nothing when `line` is not one.
inline std::optional<uint16_t> FileServerReadyPort(std::string_view line) {
  if (!line.starts_with(kFileServerReadyPrefix)) return std::nullopt;
  line = line.substr(0, line.find(','));
  const std::size_t colon = line.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  uint16_t port = 0;
  const char* end = line.data() + line.size();
  const auto [parsed, error] = std::from_chars(line.data() + colon + 1, end, port);
  if (error != std::errc{} || parsed != end || port == 0) return std::nullopt;
  return port;
}
