#pragma once
// The commands of devicectl in one table: each with its name, its line in the
// overview, its --help text, its options and the function that runs it. The
// table parses a command's arguments and prints its help; the command's
// function checks what it was given, opens the devices when it needs them,
// writes its result to `out` and each problem to `err` as one line, and
// returns the exit status.

#include <ostream>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_arguments.h"

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// A run ended by SIGINT, SIGTERM or SIGHUP, after what it printed, so that a
// script can tell it from a complete one.
inline constexpr int kExitInterrupted = 130;

class CDevicectlResources;

struct CommandCall {
  const ParsedArguments& arguments;
  std::ostream& out;
  std::ostream& err;
  std::stop_token stop;  // requested by SIGTERM, SIGINT or SIGHUP
  CDevicectlResources& resources;
};

struct DevicectlCommand {
  std::string_view name;
  std::string_view synopsis;      // the command with its arguments, for the overview
  std::string_view summary;       // what it does, for the overview
  std::string_view help;          // what --help prints
  std::string_view valueOptions;  // options that take a value, separated by blanks
  std::string_view flags;         // options without a value
  // A device command: it searches for the devices named first, and takes
  // --search-seconds for that.
  bool searchesFirst;
  int (*run)(const CommandCall& call);
};

// The commands in the order of the overview; defined beside their code.
extern const DevicectlCommand kAdaptersCommand;
extern const DevicectlCommand kSearchCommand;
extern const DevicectlCommand kLinksCommand;
extern const DevicectlCommand kSetNameCommand;
extern const DevicectlCommand kSetIpCommand;
extern const DevicectlCommand kConfigureCommand;
extern const DevicectlCommand kBackupCommand;
extern const DevicectlCommand kRestoreCommand;
extern const DevicectlCommand kRebootCommand;
extern const DevicectlCommand kResetCommand;
extern const DevicectlCommand kTransparentBridgeCommand;
extern const DevicectlCommand kRvSyncCommand;
extern const DevicectlCommand kSurveyCommand;
extern const DevicectlCommand kBridgeCommand;
extern const DevicectlCommand kUpgradeCommand;
extern const DevicectlCommand kWatchCommand;

std::span<const DevicectlCommand* const> Commands();
const DevicectlCommand* FindCommand(std::string_view name);
// What devicectl --help prints.
std::string UsageText();
// What devicectl CMD --help and devicectl help CMD print.
std::string CommandHelp(const DevicectlCommand& command);
// devicectl help [CMD]: `args` are those after "help".
int RunHelp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Parses `args` (those after the command name) for `command`, reads the keys
// given by file or on standard input (`input`), then prints its help or runs
// it; the exit status, kExitInterrupted once a stop was requested.
int RunCommand(const DevicectlCommand& command, const std::vector<std::string>& args,
               std::ostream& out, std::ostream& err, int input, std::stop_token stop,
               CDevicectlResources& resources);
