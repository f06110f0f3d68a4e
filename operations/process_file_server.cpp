#include "operations/process_file_server.h"

#include <string>
#include <utility>

#include "util/ini_file.h"
#include "util/process_control.h"
#include "util/program_paths.h"

namespace {
constexpr int kFirstUnprivilegedPort = 1024;
}  // namespace

CProcessFileServer::CProcessFileServer(std::filesystem::path program,
                                       std::filesystem::path settingsFile)
    : program_(std::filesystem::absolute(program)),
      settingsFile_(std::filesystem::absolute(settingsFile)) {}

CProcessFileServer CProcessFileServer::BesideProgram() {
  const std::filesystem::path service = FindProgramResource("service");
  return CProcessFileServer(service / "FileServer", service / "FileServer.ini");
}

bool CProcessFileServer::WriteSettings(const FileServerSettings& settings) {
  port_ = settings.port;
  return WriteIniValue("SERVER", "Directory", settings.directory.string(), settingsFile_) &&
         WriteIniValue("SERVER", "Port", std::to_string(settings.port), settingsFile_);
}

bool CProcessFileServer::Start() {
  return RunProgram(
      program_, {settingsFile_.string()}, false,
      port_ < kFirstUnprivilegedPort ? ProgramRights::kBindServicePort : ProgramRights::kCaller);
}

bool CProcessFileServer::IsRunning() {
  return FindProcessByName(program_.filename().string(), settingsFile_.string()).has_value();
}

void CProcessFileServer::Stop() {
  KillProcessByName(program_.filename().string(), settingsFile_.string());
}
