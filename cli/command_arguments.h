#pragma once
// The arguments of one devicectl command: options that take a value, flags,
// --help, and the rest in order; and the readers of numbers and MAC
// addresses the commands share. Each problem is printed as one line on `err`.

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ParsedArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  bool help = false;

  // The value given for `option`, or "" when it was not given.
  std::string Value(const std::string& option) const;
  bool Has(const std::string& flag) const { return flags.contains(flag); }
};

// Whether `name` is one of the blank-separated options in `names`; an empty
// name is none of them, however many blanks `names` holds.
bool NamesOption(std::string_view names, std::string_view name);

// `valueOptions` and `flags` name the command's options, separated by blanks.
// An option given twice is refused; "--" ends the options, so that what
// follows is taken as it stands even when it starts with "--".
bool ParseArguments(const std::vector<std::string>& args, std::string_view valueOptions,
                    std::string_view flags, ParsedArguments& parsed, std::ostream& err);

// The whole number given for `option`, from `low` to `high`; `value` keeps
// what it holds when the option was not given.
bool ReadNumber(const ParsedArguments& parsed, const std::string& option, int low, int high,
                int& value, std::ostream& err);

// A MAC text as the engine keys devices ("00:11:22:aa:bb:cc"), or nothing
// when `text` is not a MAC address (':' or '-' between the bytes).
std::optional<std::string> NormalisedMac(const std::string& text);

// At least one MAC address, each one valid and none named twice.
bool ReadMacs(std::span<const std::string> texts, std::vector<std::string>& macs,
              std::ostream& err);

// False, with the argument named, when the command was given any.
bool NoPositional(const ParsedArguments& parsed, std::ostream& err);
