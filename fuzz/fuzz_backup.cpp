// Arbitrary bytes as a configuration backup file. A file the reader takes must
// write back to a file it reads to the same backup, byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "operations/configuration_backup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Result<ConfigurationBackup> read = ParseBackupJson(bytes);
  if (!read) {
    if (read.reason().empty()) std::abort();
    return 0;
  }
  const std::string written = BackupJson(*read);
  const Result<ConfigurationBackup> again = ParseBackupJson(written);
  if (!again || again->model != read->model || again->mac != read->mac ||
      again->firmwareVersion != read->firmwareVersion ||
      std::memcmp(&again->settings, &read->settings, sizeof read->settings) != 0 ||
      BackupJson(*again) != written) {
    std::abort();
  }
  return 0;
}
