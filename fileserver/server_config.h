#pragma once
// The server's settings from its settings file (FileServer.ini), section
// SERVER: Directory (the folder served, required), Port (69; 0 for a free
// port the system chooses, the same on every address), Address (the
// local IPv4 addresses to serve on, comma-separated; every local address when
// empty or missing) and IdleSeconds (the server ends after that long without
// a request or a transfer; 300, 0 for never).
//
// Of the privileged ports below 1024 only TFTP's own port 69 is accepted: the
// installed server holds the right to bind such ports, and no user may turn
// it into a server on another service's port.

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "util/status.h"

struct ServerConfig {
  std::filesystem::path directory;
  std::vector<in_addr> addresses;  // each once; empty: INADDR_ANY
  uint16_t port = 69;
  std::chrono::seconds idleLimit{300};  // zero: never
};

// A relative Directory is taken relative to the settings file's folder. A
// failure says in one line what is wrong with the file.
Result<ServerConfig> LoadServerConfig(const std::filesystem::path& iniFile);
