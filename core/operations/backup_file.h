#pragma once
// Configuration backups on disk. The files hold the devices' keys in clear,
// so they are created readable by their owner alone (mode 0600) and never
// opened wider; a file is written beside its final name and renamed over it,
// so a failed write never leaves half a backup in its place.
//
// Blocking file I/O; any thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "operations/configuration_backup.h"
#include "util/status.h"

// Larger than any backup this program writes by far; a larger file is not one.
inline constexpr std::size_t kMaxBackupFileSize = 64 * 1024;

// "00-11-22-33-44-55.json" for MAC 00:11:22:33:44:55: a listing sorts by MAC,
// and the name needs no quoting in a shell.
std::string BackupFileName(std::string_view mac);

Status WriteBackupFile(const std::filesystem::path& path, const ConfigurationBackup& backup);
// The file's backup, or why it cannot be read or is refused.
Result<ConfigurationBackup> ReadBackupFile(const std::filesystem::path& path);
