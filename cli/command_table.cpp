/*
 * Holds the table of devicectl commands and runs them: lookup by name, the overall usage text,
 * each command's help, and RunCommand. RunCommand adds the key-file options, --search-seconds for
 * commands that search first, and --verbose to the command's own options, then parses, reads keys,
 * calls the command's runner, and maps its result to an exit status. It wraps stderr in
 * CWrittenNote so that a failure the command printed nothing about still gets one line.
 * CommandHelp appends help lines for the same added options.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <iterator>
#include <streambuf>

#include "util/log.h"

#include "cli/key_options.h"

namespace {

// The usage overview lists commands in this order, and FindCommand returns the first entry with a
// given name.
const DevicectlCommand* const kCommands[] = {
    &kAdaptersCommand,
    &kSearchCommand,
    &kLinksCommand,
    &kSetNameCommand,
    &kSetIpCommand,
    &kConfigureCommand,
    &kBackupCommand,
    &kRestoreCommand,
    &kRebootCommand,
    &kResetCommand,
    &kTransparentBridgeCommand,
    &kRvSyncCommand,
    &kSurveyCommand,
    &kBridgeCommand,
    &kUpgradeCommand,
    &kWatchCommand,
};

constexpr const char* kSearchOption = "--search-seconds";
constexpr const char* kSearchOptionHelp =
    "  --search-seconds N   search at most N seconds for the devices (1 to 86400,\n"
    "                       default 10)\n";
constexpr const char* kVerboseOption = "--verbose";
constexpr const char* kVerboseOptionHelp =
    "  --verbose            also print the device engine's events on stderr\n";
// Why the key options also take a file or standard input.
constexpr const char* kKeyOptionHelp =
    "  KEY-file F     read that key from file F (one line), or from standard input\n"
    "                 with F -\n"
    "  KEY -          read the key from standard input (asked for without echo on a\n"
    "                 terminal)\n"
    "Other users can read a key given on the command line in the process list\n"
    "while devicectl runs; a key file or standard input keeps it from them.\n";

// Passes everything on to `target` and notes whether anything was written.
class CWrittenNote final : public std::streambuf {
 public:
  explicit CWrittenNote(std::streambuf* target) : target_(target) {}
  bool Written() const { return written_; }

 protected:
  // An eof argument only asks for a flush and writes nothing, so it is passed back as success
  // without counting as written.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    written_ = true;
    return target_->sputc(traits_type::to_char_type(c));
  }
  // Any count above zero counts as written. The target's result is passed back, so a write error
  // still reaches the wrapping stream.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    written_ = written_ || count > 0;
    return target_->sputn(text, count);
  }
  int sync() override { return target_->pubsync(); }

 private:
  std::streambuf* target_;
  bool written_ = false;
};

// The overview's summaries start in this column; a longer synopsis puts its
// summary on a line of its own.
constexpr std::size_t kSummaryColumn = 33;
// The help's lines are at most this wide.
constexpr std::size_t kHelpWidth = 79;

// `text` in lines of at most kHelpWidth, broken at blanks.
std::string Wrapped(const std::string& text) {
  std::string wrapped, line;
  std::size_t start = 0;
  // A single word longer than kHelpWidth stays whole on its own line; a word moves to a new line
  // only when the current line already holds something.
  while (start < text.size()) {
    const std::size_t blank = text.find(' ', start);
    // When no blank is left, blank is npos and substr takes the rest of the text.
    const std::string word = text.substr(start, blank - start);
    if (!line.empty() && line.size() + 1 + word.size() > kHelpWidth) {
      wrapped += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = blank == std::string::npos ? text.size() : blank + 1;
  }
  return wrapped + line + "\n";
}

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
    // For example, "  bridge MAC --ap AP_MAC [...]" is 30 characters, and 31 is not above 33, so
    // the summary follows on the same line, padded to column 33.
    if (line.size() + 1 > kSummaryColumn) {
      text += line + "\n";
      line.clear();
    }
    line.resize(kSummaryColumn, ' ');
    text += line + std::string(command->summary) + "\n";
  }
  text +=
      "Run 'devicectl help <command>' for a command's options; '--' ends the\n"
      "options, so that an argument after it may start with '--'. Every command\n"
      "takes --verbose, which adds the device engine's events on stderr.\n"
      "Warnings (a failure devicectl went on after) go to stderr as well.\n"
      "Exit status: 0 success, 1 failure, 2 bad usage, 130 interrupted.\n";
  return text;
}

std::string CommandHelp(const DevicectlCommand& command) {
  std::string text(command.help);
  // Matches RunCommand, which accepts --search-seconds only for commands that search first.
  if (command.searchesFirst) text += kSearchOptionHelp;
  text += kVerboseOptionHelp;
  const std::vector<std::string_view> keys = KeyOptionsOf(command.valueOptions);
  if (!keys.empty()) {
    std::string names;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Joins key option names as "A", "A or B", or "A, B or C".
      names += (i == 0 ? "" : i + 1 == keys.size() ? " or " : ", ") + std::string(keys[i]);
    }
    text += Wrapped("KEY stands for " + names + ":") + kKeyOptionHelp;
  }
  return text;
}

int RunHelp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    out << UsageText();
    return kExitSuccess;
  }
  const DevicectlCommand* command = FindCommand(args.front());
  // Refuses both an unknown command and any extra argument, naming the unknown command first.
  if (command == nullptr || args.size() > 1) {
    err << "devicectl: "
        << (command == nullptr ? "unknown command '" + args.front() + "'"
                               : std::string("help takes one command"))
        << " (see devicectl --help)\n";
    return kExitUsage;
  }
  out << CommandHelp(*command);
  return kExitSuccess;
}

int RunCommand(const DevicectlCommand& command, const std::vector<std::string>& args,
               std::ostream& out, std::ostream& err, int input, std::stop_token stop,
               CDevicectlResources& resources) {
  // The options are built here as they are in CommandHelp, so what the help shows is what parsing
  // accepts.
  std::string valueOptions = WithKeyFileOptions(command.valueOptions);
  if (command.searchesFirst) valueOptions += std::string(" ") + kSearchOption;
  const std::string flags = std::string(command.flags) + " " + kVerboseOption;
  ParsedArguments parsed;
  if (!ParseArguments(args, valueOptions, flags, parsed, err)) return kExitUsage;
  if (parsed.help) {
    out << CommandHelp(command);
    return kExitSuccess;
  }
  // Set before the key options are read and before the command runs, so events from both are
  // logged.
  if (parsed.Has(kVerboseOption)) WantLogEvents(true);
  CWrittenNote noted(err.rdbuf());
  std::ostream notedErr(&noted);
  int status = kExitFailure;
  // Every key option is read before the command runs, so a key that cannot be read stops the
  // command before anything is sent.
  switch (ReadKeys(parsed, input, stop, notedErr)) {
    case KeyReading::kRead:
      status = command.run({parsed, out, notedErr, stop, resources});
      break;
    case KeyReading::kBadUsage:
      return kExitUsage;
    case KeyReading::kFailed:
      return kExitFailure;
    case KeyReading::kInterrupted:
      err << "devicectl: interrupted; nothing sent\n";
      return kExitInterrupted;
  }
  // watch runs until it is stopped: a signal is its normal end.
  if (stop.stop_requested() && &command != &kWatchCommand) {
    // A command that saw the stop has said what it left undone.
    if (status != kExitInterrupted) err << "devicectl: interrupted\n";
    return kExitInterrupted;
  }
  // A failure says so on stderr, even where every device's line on the
  // standard output has told its own story.
  if (status == kExitFailure && !noted.Written()) {
    err << "devicectl: " << command.name
        << " did not succeed for every device (see each device's line)\n";
  }
  return status;
}
