#include "cli/command_table.h"

#include <algorithm>
#include <iterator>
#include <streambuf>

#include "util/log.h"

namespace {

const DevicectlCommand* const kCommands[] = {
    &kAdaptersCommand,  &kSearchCommand, &kSetNameCommand, &kSetIpCommand,
    &kConfigureCommand, &kRebootCommand, &kResetCommand,   &kTransparentBridgeCommand,
    &kRvSyncCommand,    &kSurveyCommand, &kBridgeCommand,  &kUpgradeCommand,
};

constexpr const char* kSearchOption = "--search-seconds";
constexpr const char* kSearchOptionHelp =
    "  --search-seconds N   search at most N seconds for the devices (default 10)\n";
constexpr const char* kVerboseOption = "--verbose";
constexpr const char* kVerboseOptionHelp =
    "  --verbose            also print the device engine's events on stderr\n";

// Passes everything on to `target` and notes whether anything was written.
class CWrittenNote final : public std::streambuf {
 public:
  explicit CWrittenNote(std::streambuf* target) : target_(target) {}
  bool Written() const { return written_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    written_ = true;
    return target_->sputc(traits_type::to_char_type(c));
  }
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
      "Run 'devicectl <command> --help' for a command's options; every command\n"
      "takes --verbose, which adds the device engine's events on stderr.\n"
      "Warnings (a failure devicectl went on after) go to stderr as well.\n"
      "Exit status: 0 success, 1 failure, 2 bad usage.\n";
  return text;
}

int RunCommand(const DevicectlCommand& command, const std::vector<std::string>& args,
               std::ostream& out, std::ostream& err, std::stop_token stop,
               CDevicectlResources& resources) {
  std::string valueOptions(command.valueOptions);
  if (command.searchesFirst) valueOptions += std::string(" ") + kSearchOption;
  const std::string flags = std::string(command.flags) + " " + kVerboseOption;
  ParsedArguments parsed;
  if (!ParseArguments(args, valueOptions, flags, parsed, err)) return kExitUsage;
  if (parsed.help) {
    out << command.help << (command.searchesFirst ? kSearchOptionHelp : "") << kVerboseOptionHelp;
    return kExitSuccess;
  }
  if (parsed.Has(kVerboseOption)) WantLogEvents(true);
  CWrittenNote noted(err.rdbuf());
  std::ostream notedErr(&noted);
  const int status = command.run({parsed, out, notedErr, std::move(stop), resources});
  // A failure says so on stderr, even where every device's line on the
  // standard output has told its own story.
  if (status == kExitFailure && !noted.Written()) {
    err << "devicectl: " << command.name
        << " did not succeed for every device (see each device's line)\n";
  }
  return status;
}
