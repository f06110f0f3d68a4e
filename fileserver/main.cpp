// FileServer: serves the folder named in its settings file to the devices over
// TFTP (read requests only), until SIGTERM, SIGINT or SIGHUP, until the
// program that started it ends, or until it has been idle for its limit.

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fileserver/capabilities.h"
#include "fileserver/pkexec_caller.h"
#include "fileserver/server_config.h"
#include "fileserver/tftp_server.h"
#include "util/file_server_ready.h"
#include "util/program_paths.h"

namespace {

// Printed to standard output for --help, and after the error message on standard error for bad
// usage.
constexpr const char* kUsage =
    "Usage: FileServer [--config FILE] [--parent PID]\n"
    "       FileServer FILE\n"
    "Serves the folder named by Directory in section SERVER of the settings file\n"
    "FILE over TFTP, read requests only, until ended. Without FILE it reads\n"
    "FileServer.ini beside the program. Keys of section SERVER:\n"
    "  Directory    the folder served (required; relative to FILE's folder)\n"
    "  Port         the UDP port: 69 (the default), 1024 and above, or 0 for\n"
    "               a free port the system chooses (the same on every Address)\n"
    "  Address      local IPv4 addresses to serve on, comma-separated\n"
    "               (default: every local address)\n"
    "  IdleSeconds  end after that long without a request or a transfer\n"
    "               (default 300; 0: never)\n"
    "Once it listens it prints \"FileServer: listening on UDP ...\" with the\n"
    "addresses and the port it bound on standard output and closes it. With\n"
    "--parent PID it ends when process PID, the program that started it, ends.\n"
    "Started through pkexec, it reads FILE and\n"
    "the folder as the calling user and becomes that user once the port is\n"
    "bound; it gives up every capability once bound.\n";

// Holds the outcome of ParseArguments. Parsing stops at the first error, so error holds at most
// one message.
struct Arguments {
  bool help = false;
  std::optional<std::filesystem::path> settingsFile;
  std::optional<pid_t> parent;
  std::string error;  // bad usage when not empty
};

// The whole text must be a positive decimal number: "12x", "0", "-3" and values that overflow
// pid_t are all rejected.
std::optional<pid_t> ParsePid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (ec != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

// "--config FILE" and a bare FILE both fill settingsFile, so a second one of either kind is an
// error. For example, "a.ini --config b.ini" gives "more than one settings file".
Arguments ParseArguments(int argc, char** argv) {
  Arguments parsed;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::optional<std::string_view> file;
    if (argument == "-h" || argument == "--help") {
      parsed.help = true;
    } else if (argument == "--config") {
      if (i + 1 == argc)
        parsed.error = "--config needs a settings file";
      else
        file = argv[++i];
    } else if (argument == "--parent") {
      // The next argument is consumed even when it is not a number; the error is then reported for
      // it.
      parsed.parent = i + 1 < argc ? ParsePid(argv[++i]) : std::nullopt;
      if (!parsed.parent) parsed.error = "--parent needs a process id";
    } else if (argument.starts_with("-")) {
      // Any other argument starting with a dash is unknown, including a lone "-".
      parsed.error = "unknown option " + std::string(argument);
    } else {
      file = argument;
    }
    if (file && parsed.settingsFile) parsed.error = "more than one settings file";
    if (file && file->empty()) parsed.error = "an empty settings file name";
    if (file) parsed.settingsFile = std::filesystem::path(*file);
    // Stopping here keeps the first error, not the last.
    if (!parsed.error.empty()) break;
  }
  return parsed;
}

// Prints the message with the program's prefix on standard error and returns the exit code, so
// callers can write return Fail(...).
int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "FileServer: %s\n", message.c_str());
  return code;
}

// Ends with SIGTERM when the thread that started this process ends; false
// when that has happened already. A change of user or the start of a program
// with file capabilities clears the signal, so it is asked for again after
// each such change.
bool FollowParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The comparison catches a parent that ended before the request was made, because this process
  // was then reparented and getppid no longer matches.
  return ::getppid() == parent;
}

std::string ListeningText(const ServerConfig& config, uint16_t boundPort) {
  const std::string port = ":" + std::to_string(boundPort);
  if (config.addresses.empty()) return "0.0.0.0" + port;
  std::string text;
  for (const in_addr& address : config.addresses) {
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, dotted, sizeof dotted);
    text += (text.empty() ? "" : ", ") + std::string(dotted) + port;
  }
  return text;
}

// Says that the server listens, then lets go of the standard output, which
// may be the starter's pipe: it is the one line the starter waits for.
bool SayReady(const ServerConfig& config, uint16_t boundPort) {
  const std::string line =
      std::string(kFileServerReadyPrefix) + ListeningText(config, boundPort) + "\n";
  // The flush happens before the descriptor is replaced; otherwise buffered text would go to
  // /dev/null instead of the starter.
  if (std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0) return false;
  const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nothing < 0) return false;
  // Replacing standard output with /dev/null releases this process's hold on the starter's pipe,
  // while later writes to standard output still succeed.
  const bool moved = ::dup2(nothing, STDOUT_FILENO) == STDOUT_FILENO;
  ::close(nothing);
  return moved;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = ParseArguments(argc, argv);
  // Exit code 2 means bad usage or bad settings; 1 means a runtime failure.
  if (!arguments.error.empty()) {
    std::fprintf(stderr, "FileServer: %s\n%s", arguments.error.c_str(), kUsage);
    return 2;
  }
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Checked first, so a server whose starter is already gone never reads settings or binds.
  if (arguments.parent && !FollowParent(*arguments.parent)) {
    return Fail("the program that started it has ended", 1);
  }
  // The default is FileServer.ini in the program's own folder.
  const std::filesystem::path iniFile =
      arguments.settingsFile.value_or(std::filesystem::path(GetExeDirectory() + "FileServer.ini"));

  // Under pkexec, the settings file and the folder are opened with the caller's effective
  // identity. Root's effective identity is taken back afterwards, only for creating the server.
  const std::optional<CPkexecCaller> caller = CPkexecCaller::Find();
  if (caller) {
    if (const Status acting = caller->ActAsCaller(); !acting) return Fail(acting.reason(), 1);
  }
  const Result<ServerConfig> config = LoadServerConfig(iniFile);
  if (!config) return Fail(config.reason(), 2);
  // The folder is opened while acting as the caller and handed to the server as a descriptor, so
  // the caller's rights decide whether it opens at all.
  UniqueFd directory(::open(config->directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory.Valid()) {
    return Fail("cannot open the folder " + config->directory.string() + ": " + ErrnoText(errno),
                2);
  }
  // Restores effective root before the server is created, so the bind to port 69 below can
  // succeed.
  if (caller) {
    if (const Status acting = caller->ActAsRoot(); !acting) return Fail(acting.reason(), 1);
  }

  // The stop signals are blocked so that their default action does not end the process; instead
  // they become readable on the signalfd that Run watches.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGHUP);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  UniqueFd stop(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!stop.Valid()) return Fail(std::string("cannot watch signals: ") + std::strerror(errno), 1);

  Result<std::unique_ptr<TftpServer>> server =
      TftpServer::Create(std::move(directory), config->addresses, config->port, Transfer::Timing{});
  if (!server) return Fail(server.reason(), 1);
  if (caller) {
    // Becoming the caller comes after the bind, so the caller can later end this process.
    if (const Status became = caller->Become(); !became) return Fail(became.reason(), 1);
  }
  if (const Status dropped = DropCapabilities(); !dropped) return Fail(dropped.reason(), 1);
  // Asked again because a change of user clears the parent-death signal.
  if (arguments.parent && !FollowParent(*arguments.parent)) {
    return Fail("the program that started it has ended", 1);
  }
  // The ready line is printed only after every setup step that could fail, since the starter takes
  // it to mean that serving has begun.
  if (!SayReady(*config, (*server)->Port()))
    return Fail(std::string("cannot say that it listens: ") + std::strerror(errno), 1);

  // Run returns how the loop ended: a stop signal, the idle limit, or a failure.
  switch ((*server)->Run(stop.Get(), config->idleLimit)) {
    case TftpServer::RunEnd::kStopped:
      return 0;
    case TftpServer::RunEnd::kIdle:
      std::fprintf(stderr, "FileServer: no request for %lld s; ending\n",
                   static_cast<long long>(config->idleLimit.count()));
      return 0;
    case TftpServer::RunEnd::kFailed:
      break;
  }
  // kFailed breaks out of the switch to reach this report, which gives the errno text.
  return Fail(std::string("the event loop failed: ") + std::strerror(errno), 1);
}
