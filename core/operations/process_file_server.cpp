/*
 * Runs the FileServer program as a child process and reads its output to learn whether it listens
 * and on which port. Start builds the command with the rights the port needs and writes a pid
 * file. BoundPort, IsRunning and FailureReason first take in what the server has said without
 * waiting; the line that reports the port hands all further reading to a relay thread. Stop ends
 * the process, joins the relay and clears all state. Start calls Stop first, so a second Start
 * replaces the first server.
 */
#include "operations/process_file_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <utility>

#include "util/child_process.h"
#include "util/file_server_ready.h"
#include "util/firmware_staging.h"
#include "util/log.h"
#include "util/process_control.h"
#include "util/program_paths.h"

namespace {

// Ports 1 to 1023 take privileged rights, while 0, which lets the system choose, runs with the
// caller's rights like any port from 1024 up.
constexpr int kFirstUnprivilegedPort = 1024;
constexpr auto kRelayWait = std::chrono::milliseconds(200);
// pkexec's exit statuses for a dismissed and a failed authentication.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;
constexpr std::string_view kOwnPrefix = "FileServer: ";

// The server's own lines carry its name, which the caller's message has already.
std::string WithoutOwnPrefix(std::string line) {
  if (line.starts_with(kOwnPrefix)) line.erase(0, kOwnPrefix.size());
  return line;
}

std::string EndText(int status, bool throughPkexec) {
  if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
  const int code = WEXITSTATUS(status);
  // Statuses 126 and 127 are read as pkexec's only when pkexec started the server; otherwise they
  // are the server's own exit status.
  if (throughPkexec && code == kPkexecDismissed) return "the authentication was dismissed";
  if (throughPkexec && code == kPkexecNotAuthorized) return "the authentication failed";
  return "it ended with status " + std::to_string(code);
}

}  // namespace

CProcessFileServer::CProcessFileServer(const std::filesystem::path& program)
    : program_(std::filesystem::absolute(program)) {}

CProcessFileServer::CProcessFileServer(CProcessFileServer&&) noexcept = default;

CProcessFileServer::~CProcessFileServer() { Stop(); }

CProcessFileServer CProcessFileServer::OfProgram() {
  return CProcessFileServer(FindProgramResource("service") / "FileServer");
}

bool CProcessFileServer::Start(const std::filesystem::path& settingsFile, int port) {
  Stop();
  const std::filesystem::path settings = std::filesystem::absolute(settingsFile);
  const ProgramRights rights = port > 0 && port < kFirstUnprivilegedPort
                                   ? ProgramRights::kBindServicePort
                                   : ProgramRights::kCaller;
  const std::vector<std::string> command = CommandLineWithRights(
      program_, {"--config", settings.string(), "--parent", std::to_string(::getpid())}, rights);
  // An empty command means that no way to gain the needed rights was found.
  if (command.empty()) {
    startError_ = "port " + std::to_string(port) +
                  " needs root, pkexec (not installed) or the capability cap_net_bind_service on " +
                  program_.string();
    return false;
  }
  throughPkexec_ = NeedsPkexec(program_, rights);
  Result<std::unique_ptr<CChildProcess>> started =
      CChildProcess::Start(command, program_.parent_path());
  if (!started) {
    startError_ = started.reason();
    return false;
  }
  process_ = std::move(*started);
  // A pid file that cannot be written only costs the next upgrade its
  // cleaning up after a crash of this program.
  (void)WritePidFile(settings.parent_path() / CFirmwareStaging::kServerPidFileName,
                     process_->Identity());
  return true;
}

void CProcessFileServer::ReadWhatItSaid() {
  if (!process_ || listening_) return;
  // Returns as soon as the line reporting the port is seen, leaving any lines already waiting to
  // the relay, so two readers never share the output.
  while (const std::optional<std::string> line = process_->ReadLine(std::chrono::milliseconds(0))) {
    if (const std::optional<uint16_t> port = FileServerReadyPort(*line)) {
      listening_ = true;
      boundPort_ = *port;
      // From now on the relay alone reads the server's output. Its output
      // ends with it: before Stop asked for that, the server died.
      relay_ = std::jthread([process = process_.get()](std::stop_token stop) {
        // process is a raw pointer; Stop joins this thread before it resets process_, so the
        // pointer stays valid for the thread's whole run.
        while (!stop.stop_requested() && !process->OutputEnded()) {
          if (const auto said = process->ReadLine(kRelayWait)) LogNote(*said);
        }
        if (!stop.stop_requested()) {
          LogWarning("FileServer ended while the devices may still fetch the firmware");
        }
      });
      return;
    }
    // Empty lines are dropped, and the others become the failure reason if the server never
    // listens.
    if (!line->empty()) said_.push_back(WithoutOwnPrefix(*line));
  }
}

uint16_t CProcessFileServer::BoundPort() {
  ReadWhatItSaid();
  return boundPort_;
}

bool CProcessFileServer::IsRunning() {
  ReadWhatItSaid();
  return listening_ && !process_->HasEnded();
}

std::string CProcessFileServer::FailureReason() {
  if (!process_) return startError_;
  ReadWhatItSaid();
  const bool ended = process_->HasEnded();
  // A server that listens and still runs has no failure.
  if (listening_ && !ended) return {};
  std::string reason;
  // Lines are joined with "; ", so "cannot bind port 69" and "exiting" give "cannot bind port 69;
  // exiting".
  for (const std::string& line : said_) reason += (reason.empty() ? "" : "; ") + line;
  if (!reason.empty()) return reason;
  if (ended) return EndText(process_->WaitStatus(), throughPkexec_);
  // With no lines and no end, the server still runs without having listened, which through pkexec
  // is reported as waiting for the authentication.
  return throughPkexec_ ? "it is still waiting for the authentication"
                        : "it has not said that it listens";
}

void CProcessFileServer::Stop() {
  // Before the end, so that the relay takes it for the end asked for.
  relay_.request_stop();
  if (process_) process_->End();
  // Joined before the reset, so the relay never reads from a destroyed process.
  if (relay_.joinable()) relay_.join();
  process_.reset();
  listening_ = false;
  boundPort_ = 0;
  said_.clear();
  startError_.clear();
}
