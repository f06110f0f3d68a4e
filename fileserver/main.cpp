// FileServer: serves the folder named in its settings file to the devices over
// TFTP (read requests only), until SIGTERM, SIGINT or SIGHUP.

#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fileserver/pkexec_caller.h"
#include "fileserver/server_config.h"
#include "fileserver/tftp_server.h"
#include "util/program_paths.h"

namespace {

constexpr const char* kUsage =
    "Usage: FileServer [--config FILE]\n"
    "       FileServer FILE\n"
    "Serves the folder named by Directory in section SERVER of the settings file\n"
    "FILE over TFTP, read requests only, until ended. Without FILE it reads\n"
    "FileServer.ini beside the program. Keys of section SERVER:\n"
    "  Directory  the folder served (required; relative to FILE's folder)\n"
    "  Port       the UDP port (default 69)\n"
    "  Address    local IPv4 addresses to serve on, comma-separated\n"
    "             (default: every local address)\n"
    "Started through pkexec, it reads FILE and the folder as the calling user\n"
    "and becomes that user once the port is bound.\n";

struct Arguments {
  bool help = false;
  std::optional<std::filesystem::path> settingsFile;
  std::string error;  // bad usage when not empty
};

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
    } else if (argument.starts_with("-")) {
      parsed.error = "unknown option " + std::string(argument);
    } else {
      file = argument;
    }
    if (file && parsed.settingsFile) parsed.error = "more than one settings file";
    if (file && file->empty()) parsed.error = "an empty settings file name";
    if (file) parsed.settingsFile = std::filesystem::path(*file);
    if (!parsed.error.empty()) break;
  }
  return parsed;
}

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "FileServer: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = ParseArguments(argc, argv);
  if (!arguments.error.empty()) {
    std::fprintf(stderr, "FileServer: %s\n%s", arguments.error.c_str(), kUsage);
    return 2;
  }
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::filesystem::path iniFile =
      arguments.settingsFile.value_or(std::filesystem::path(GetExeDirectory() + "FileServer.ini"));

  std::string error;
  const std::optional<CPkexecCaller> caller = CPkexecCaller::Find();
  if (caller && !caller->ActAsCaller(error)) return Fail(error, 1);
  const ConfigResult config = LoadServerConfig(iniFile);
  if (!config.ok) return Fail(config.error, 2);
  UniqueFd directory(::open(config.config.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory.Valid()) {
    return Fail(
        "cannot open the folder " + config.config.directory.string() + ": " + std::strerror(errno),
        2);
  }
  if (caller && !caller->ActAsRoot(error)) return Fail(error, 1);

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGHUP);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  UniqueFd stop(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!stop.Valid()) return Fail(std::string("cannot watch signals: ") + std::strerror(errno), 1);

  auto server = TftpServer::Create(std::move(directory), config.config.addresses,
                                   config.config.port, Transfer::Timing{}, error);
  if (!server) return Fail(error, 1);
  if (caller && !caller->Become(error)) return Fail(error, 1);
  return server->Run(stop.Get()) ? 0 : 1;
}
