#include "cli/command_table.h"

#include <algorithm>
#include <iterator>

namespace {

const DevicectlCommand* const kCommands[] = {
    &kAdaptersCommand,  &kSearchCommand, &kSetNameCommand, &kSetIpCommand,
    &kConfigureCommand, &kRebootCommand, &kResetCommand,   &kTransparentBridgeCommand,
    &kRvSyncCommand,    &kSurveyCommand, &kBridgeCommand,  &kUpgradeCommand,
};

constexpr const char* kSearchOption = "--search-seconds";
constexpr const char* kSearchOptionHelp =
    "  --search-seconds N   search at most N seconds for the devices (default 10)\n";

// The overview's summaries start in this column; a longer synopsis puts its
// summary on a line of its own.
constexpr std::size_t kSummaryColumn = 33;

}  // namespace

std::span<const DevicectlCommand* const> Commands() { return kCommands; }

const DevicectlCommand* FindCommand(std::string_view name) {
  const auto found =
      std::find_if(std::begin(kCommands), std::end(kCommands),
                   [&](const DevicectlCommand* command) { return command->name == name; });
  return found == std::end(kCommands) ? nullptr : *found;
}

std::string UsageText() {
  std::string text = "Usage: devicectl <command> [options]\nCommands:\n";
  for (const DevicectlCommand* command : kCommands) {
    std::string line = "  " + std::string(command->synopsis);
    if (line.size() + 1 > kSummaryColumn) {
      text += line + "\n";
      line.clear();
    }
    line.resize(kSummaryColumn, ' ');
    text += line + std::string(command->summary) + "\n";
  }
  text +=
      "Run 'devicectl <command> --help' for a command's options.\n"
      "Exit status: 0 success, 1 failure, 2 bad usage.\n";
  return text;
}

int RunCommand(const DevicectlCommand& command, const std::vector<std::string>& args,
               std::ostream& out, std::ostream& err, std::stop_token stop,
               CDevicectlResources& resources) {
  std::string valueOptions(command.valueOptions);
  if (command.searchesFirst) valueOptions += std::string(" ") + kSearchOption;
  ParsedArguments parsed;
  if (!ParseArguments(args, valueOptions, command.flags, parsed, err)) return kExitUsage;
  if (parsed.help) {
    out << command.help << (command.searchesFirst ? kSearchOptionHelp : "");
    return kExitSuccess;
  }
  return command.run({parsed, out, err, std::move(stop), resources});
}
