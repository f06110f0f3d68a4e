// devicectl: the device engine and store from the command line, for
// administrators' scripts and for tests.

#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/devicectl_resources.h"
#include "cli/stderr_log_sink.h"
#include "cli/stop_signals.h"
#include "i18n/language.h"
#include "util/program_paths.h"

int main(int argc, char** argv) {
  // Before any other thread starts, so that every thread blocks the signals.
  const CStopSignals signals;
  // Warnings, and with --verbose the engine's events, on stderr; installed
  // before and removed after every thread that logs.
  const CLogSinkScope log(std::make_shared<CStderrLogSink>(std::cerr));
  const std::string name = argc > 1 ? argv[1] : "";
  if (name == "--help" || name == "-h") {
    std::cout << UsageText();
    return kExitSuccess;
  }
  if (name == "help") {
    return RunHelp(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  }
  const DevicectlCommand* command = FindCommand(name);
  if (command == nullptr) {
    std::cerr << (name.empty() ? std::string("devicectl: no command given")
                               : "devicectl: unknown command '" + name + "'")
              << " (see devicectl --help)\n";
    return kExitUsage;
  }
  // devicectl speaks English; the English language file gives the texts
  // whose keys are identifiers rather than words ("On2" reads "On").
  LoadLanguage(FindProgramResource("Languages").parent_path().string() + "/");
  SelectLanguage("English");
  // The engine and the store go before the signals' watcher: a signal during
  // their teardown still finds it blocked.
  CDevicectlResources resources;
  return RunCommand(*command, std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr,
                    STDIN_FILENO, signals.token(), resources);
}
