/*
 * Turns key options given as a file or as "-" into the keys themselves. ReadKeys first checks
 * every source for conflicts and for more than one use of standard input, reading nothing until
 * all pass. A CKeyReader then reads each source through ReadInput, which polls so that a stop
 * request is seen within kPollMilliseconds. KeyOfText strips one final line break and refuses
 * further lines. On a terminal the key is prompted for on err while CNoEcho keeps echo off.
 */
#include "cli/key_options.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "util/unique_fd.h"

namespace {

// How often a wait for input looks at the stop request.
constexpr int kPollMilliseconds = 100;

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// With kFailed the errno is left in the caller's `error`; kInterrupted means a stop was requested.
enum class Input { kRead, kFailed, kInterrupted };

// Reads `fd` to its end, or in `lineOnly` mode to the first line break,
// waiting while nothing comes unless a stop is requested. It stops once
// `text` holds more than kKeyFileLimit bytes, which is too long for a key.
Input ReadInput(int fd, bool lineOnly, const std::stop_token& stop, std::string& text, int& error) {
  char buffer[512];
  // The test lets text grow one buffer past the limit, to at most 4096 + 512 bytes, which Read
  // then reports as too long.
  while (text.size() <= kKeyFileLimit) {
    pollfd ready{fd, POLLIN, 0};
    // With nothing ready, poll returns 0 after 100 ms, so the stop request is looked at least that
    // often.
    const int polled = poll(&ready, 1, kPollMilliseconds);
    // A stop is honoured even when data is already waiting.
    if (stop.stop_requested()) return Input::kInterrupted;
    // An interrupted poll is retried like a timeout.
    if (polled < 0 && errno != EINTR) {
      error = errno;
      return Input::kFailed;
    }
    if (polled <= 0) continue;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0) {
      // EAGAIN is retried as well, as a non-blocking descriptor can give it.
      if (errno == EINTR || errno == EAGAIN) continue;
      error = errno;
      return Input::kFailed;
    }
    // End of input ends the read as kRead, even with no text at all.
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    // Bytes after the break in the same chunk stay in text, and KeyOfText then refuses the key.
    if (lineOnly && text.find('\n') != std::string::npos) break;
  }
  return Input::kRead;
}

// The key a text holds: without one final line break; nothing when another
// line follows.
std::optional<std::string> KeyOfText(std::string text) {
  // "secret\r\n" becomes "secret"; "a\nb\n" loses its last break but still holds one, so it gives
  // nothing.
  if (text.ends_with('\n')) {
    text.pop_back();
    if (text.ends_with('\r')) text.pop_back();
  }
  if (text.find('\n') != std::string::npos) return std::nullopt;
  return text;
}

// Echo off on a terminal for as long as it lives.
class CNoEcho {
 public:
  explicit CNoEcho(int fd) : fd_(fd) {
    // When the descriptor is no terminal or its settings cannot be read, echo is left as it is and
    // the destructor restores nothing.
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH discards input typed before the change, so earlier keystrokes do not become part
    // of the key.
    active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~CNoEcho() {
    if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  CNoEcho(const CNoEcho&) = delete;
  CNoEcho& operator=(const CNoEcho&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

class CKeyReader {
 public:
  CKeyReader(int input, const std::stop_token& stop, std::ostream& err)
      : input_(input), stop_(stop), err_(err) {}

  // The key `source` names ("-" for standard input) for `option`.
  KeyReading Read(const std::string& option, const std::string& source, std::string& key) {
    std::string text;
    int error = 0;
    Input result = Input::kRead;
    if (source == "-") {
      result = ReadStandardInput(option, text, error);
    } else {
      // O_CLOEXEC keeps the key file's descriptor out of any program started later.
      const UniqueFd file(open(source.c_str(), O_RDONLY | O_CLOEXEC));
      if (!file.Valid()) {
        err_ << "devicectl: cannot read the key file " << source << ": " << ErrnoText(errno)
             << "\n";
        return KeyReading::kFailed;
      }
      result = ReadInput(file.Get(), false, stop_, text, error);
    }
    const std::string where = source == "-" ? "standard input" : "the key file " + source;
    // An interrupted read prints nothing here.
    if (result == Input::kInterrupted) return KeyReading::kInterrupted;
    if (result == Input::kFailed) {
      err_ << "devicectl: cannot read " << where << ": " << ErrnoText(error) << "\n";
      return KeyReading::kFailed;
    }
    if (text.size() > kKeyFileLimit) {
      err_ << "devicectl: " << where << " is too long for a key (" << option << ")\n";
      return KeyReading::kFailed;
    }
    const std::optional<std::string> read = KeyOfText(std::move(text));
    if (!read) {
      err_ << "devicectl: " << where << " holds more than the one line of a key (" << option
           << ")\n";
      return KeyReading::kFailed;
    }
    key = *read;
    return KeyReading::kRead;
  }

 private:
  Input ReadStandardInput(const std::string& option, std::string& text, int& error) {
    // Piped or redirected input is read to its end without a prompt; only a terminal gets the
    // prompt and is read up to one line.
    if (isatty(input_) == 0) return ReadInput(input_, false, stop_, text, error);
    // The flush makes the prompt show before the wait for input begins.
    err_ << "devicectl: " << option << ": " << std::flush;
    Input result = Input::kRead;
    {
      const CNoEcho quiet(input_);
      result = ReadInput(input_, true, stop_, text, error);
    }
    // The line break typed was not echoed.
    err_ << "\n";
    return result;
  }

  int input_;
  // A reference: the token given to the constructor must outlive the reader.
  const std::stop_token& stop_;
  std::ostream& err_;
};

}  // namespace

std::vector<std::string_view> KeyOptionsOf(std::string_view valueOptions) {
  std::vector<std::string_view> keys;
  for (const std::string_view key : kKeyOptions) {
    if (NamesOption(valueOptions, key)) keys.push_back(key);
  }
  return keys;
}

// Each found key option is appended with a space before it, so a list naming --key ends in "
// --key-file".
std::string WithKeyFileOptions(std::string_view valueOptions) {
  std::string options(valueOptions);
  for (const std::string_view key : KeyOptionsOf(valueOptions)) {
    options += ' ';
    options += key;
    options += kKeyFileSuffix;
  }
  return options;
}

KeyReading ReadKeys(ParsedArguments& parsed, int input, const std::stop_token& stop,
                    std::ostream& err) {
  // Where each key comes from, all checked before any is read.
  std::vector<std::pair<std::string, std::string>> sources;  // option, file or "-"
  int fromInput = 0;
  for (const std::string_view keyOption : kKeyOptions) {
    const std::string option(keyOption);
    const std::string fileOption = option + std::string(kKeyFileSuffix);
    const auto given = parsed.values.find(option);
    const auto file = parsed.values.find(fileOption);
    // KEY and KEY-file together are refused even when neither is "-".
    if (given != parsed.values.end() && file != parsed.values.end()) {
      err << "devicectl: give " << option << " or " << fileOption << ", not both\n";
      return KeyReading::kBadUsage;
    }
    if (file != parsed.values.end()) {
      sources.emplace_back(option, file->second);
      // The KEY-file entry is erased so that only KEY remains once its key is filled in.
      parsed.values.erase(file);
    } else if (given != parsed.values.end() && given->second == "-") {
      sources.emplace_back(option, "-");
    } else {
      continue;
    }
    // Only "-" sources are counted: "--key - --radius-key-file -" is refused before anything is
    // read.
    if (sources.back().second == "-" && ++fromInput > 1) {
      err << "devicectl: only one key can come from standard input\n";
      return KeyReading::kBadUsage;
    }
  }
  // Keys are read in kKeyOptions order; the first failure or stop returns at once, with the keys
  // read before it already in parsed.
  CKeyReader reader(input, stop, err);
  for (const auto& [option, source] : sources) {
    std::string key;
    if (const KeyReading read = reader.Read(option, source, key); read != KeyReading::kRead) {
      return read;
    }
    // This overwrites "-", or adds KEY back after its file option was erased.
    parsed.values[option] = key;
  }
  return KeyReading::kRead;
}
