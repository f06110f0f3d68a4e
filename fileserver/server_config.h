#pragma once
// The server's settings from its settings file (FileServer.ini), section
// SERVER: Directory (the folder served, required), Port (69) and Address (the
// local IPv4 addresses to serve on, comma-separated; every local address when
// empty or missing).

#include <netinet/in.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ServerConfig {
  std::filesystem::path directory;
  std::vector<in_addr> addresses;  // each once; empty: INADDR_ANY
  uint16_t port = 69;
};

struct ConfigResult {
  bool ok = false;
  ServerConfig config;
  std::string error;  // one line for the user when !ok
};

// A relative Directory is taken relative to the settings file's folder.
ConfigResult LoadServerConfig(const std::filesystem::path& iniFile);
