/*
 * Turns a command's argument strings into ParsedArguments and reads numbers and MAC addresses out
 * of them, printing each problem as one line on err. ParseArguments sorts every argument into
 * positional text, an option that takes the next argument as its value, a flag, or --help,
 * matching names against the blank-separated lists through NamesOption. ReadNumber, ReadMacs and
 * NoPositional then work on the parsed result. ReadMacs builds on NormalisedMac, so the commands
 * key devices by one lower-case, colon-separated form.
 */
#include "cli/command_arguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>

// Walks the list one word at a time. With names "--ip --mask" and name "--mask", the first word
// "--ip" fails and the remaining "--mask" matches. Double blanks give empty words, which cannot
// match because an empty name was already refused.
bool NamesOption(std::string_view names, std::string_view name) {
  if (name.empty()) return false;
  while (!names.empty()) {
    const std::size_t blank = names.find(' ');
    if (names.substr(0, blank) == name) return true;
    // find gave npos on the last word, so the list empties and the loop ends after that word.
    names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
  }
  return false;
}

std::string ParsedArguments::Value(const std::string& option) const {
  const auto found = values.find(option);
  return found == values.end() ? std::string() : found->second;
}

bool ParseArguments(const std::vector<std::string>& args, std::string_view valueOptions,
                    std::string_view flags, ParsedArguments& parsed, std::ostream& err) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A value given twice would leave a script unsure which one counts.
    const auto givenTwice = [&] {
      err << "devicectl: " << arg << " is given twice\n";
      return false;
    };
    // Anything else, "-" and "-x" among them, is an argument.
    if (optionsEnded || !(arg.starts_with("--") || arg == "-h")) {
      parsed.positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (NamesOption(valueOptions, arg)) {
      // A value option given as the last argument has no value left to take.
      if (i + 1 >= args.size()) {
        err << "devicectl: " << arg << " needs a value\n";
        return false;
      }
      // emplace fails when the option is already stored. The next argument is consumed even when
      // it starts with "--", so "--ssid --x" sets the ssid to "--x".
      if (!parsed.values.emplace(arg, args[i + 1]).second) return givenTwice();
      ++i;
    } else if (NamesOption(flags, arg)) {
      if (!parsed.flags.insert(arg).second) return givenTwice();
    } else {
      err << "devicectl: unknown option '" << arg << "' (see --help)\n";
      return false;
    }
  }
  return true;
}

bool ReadNumber(const ParsedArguments& parsed, const std::string& option, int low, int high,
                int& value, std::ostream& err) {
  const auto found = parsed.values.find(option);
  if (found == parsed.values.end()) return true;
  const std::string& text = found->second;
  int number = 0;
  // from_chars accepts neither leading blanks nor '+', so " 5" and "+5" are refused. Trailing text
  // such as "5s" fails the end test, and a number too large for int sets error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < low || number > high) {
    err << "devicectl: " << option << " needs a whole number from " << low << " to " << high
        << ", not '" << text << "'\n";
    return false;
  }
  value = number;
  return true;
}

std::optional<std::string> NormalisedMac(const std::string& text) {
  // "aa:bb:cc:dd:ee:ff" is exactly 17 characters; the positions where i % 3 == 2 (2, 5, 8, 11, 14)
  // must hold separators.
  if (text.size() != 17) return std::nullopt;
  std::string mac;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (i % 3 == 2) {
      // Each separator becomes ':', and mixed separators are allowed, so "AA-bb:CC-dd:EE-ff"
      // becomes "aa:bb:cc:dd:ee:ff".
      if (c != ':' && c != '-') return std::nullopt;
      mac += ':';
    } else {
      if (!std::isxdigit(c)) return std::nullopt;
      mac += static_cast<char>(std::tolower(c));
    }
  }
  return mac;
}

bool ReadMacs(std::span<const std::string> texts, std::vector<std::string>& macs,
              std::ostream& err) {
  if (texts.empty()) {
    err << "devicectl: name at least one device by its MAC address\n";
    return false;
  }
  for (const std::string& text : texts) {
    const std::optional<std::string> mac = NormalisedMac(text);
    if (!mac) {
      err << "devicectl: '" << text << "' is not a MAC address (aa:bb:cc:dd:ee:ff)\n";
      return false;
    }
    // Compared after normalising, so "AA:BB:CC:DD:EE:FF" and "aa-bb-cc-dd-ee-ff" count as the same
    // device named twice.
    if (std::find(macs.begin(), macs.end(), *mac) != macs.end()) {
      err << "devicectl: " << *mac << " is named twice\n";
      return false;
    }
    macs.push_back(*mac);
  }
  return true;
}

bool NoPositional(const ParsedArguments& parsed, std::ostream& err) {
  if (parsed.positional.empty()) return true;
  err << "devicectl: unexpected argument '" << parsed.positional.front() << "' (see --help)\n";
  return false;
}
