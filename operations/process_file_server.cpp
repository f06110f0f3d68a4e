/*
 * Starts the FileServer program with a settings file, then finds or ends that process by the
 * program's file name together with the settings file's path.
 */
#include "operations/process_file_server.h"

#include <string>
#include <utility>

#include "util/process_control.h"
#include "util/program_paths.h"

namespace {
constexpr int kFirstUnprivilegedPort = 1024;
}  // namespace

CProcessFileServer::CProcessFileServer(const std::filesystem::path& program)
    : program_(std::filesystem::absolute(program)) {}

CProcessFileServer CProcessFileServer::OfProgram() {
  return CProcessFileServer(FindProgramResource("service") / "FileServer");
}

bool CProcessFileServer::Start(const std::filesystem::path& settingsFile, int port) {
  settingsFile_ = std::filesystem::absolute(settingsFile);
  // Ports below 1024, like the default 69, get the right to bind a service port. Other ports run
  // with the caller's rights.
  return RunProgram(
      program_, {"--config", settingsFile_.string()}, false,
      port < kFirstUnprivilegedPort ? ProgramRights::kBindServicePort : ProgramRights::kCaller);
}

bool CProcessFileServer::IsRunning() {
  // Before Start, no settings file is recorded, so IsRunning returns false and Stop does nothing.
  return !settingsFile_.empty() &&
         FindProcessByName(program_.filename().string(), settingsFile_.string()).has_value();
}

void CProcessFileServer::Stop() {
  if (!settingsFile_.empty()) {
    KillProcessByName(program_.filename().string(), settingsFile_.string());
  }
}
