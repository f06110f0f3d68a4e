#pragma once
// The options that carry a key (the pre-shared key, the WEP keys, the RADIUS
// secret). A key given on the command line can be read by every local user
// in the process list while devicectl runs, so each such option KEY also
// takes its key from a file, "KEY-file F", or from standard input, "KEY -"
// or "KEY-file -". A key file holds the key on one line; a final line break
// is not part of the key. On a terminal the key is asked for without echo.
//
// Main thread only: standard input is read once.

#include <cstddef>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_arguments.h"

// The key options, and the suffix of the option that names a key's file.
inline constexpr std::string_view kKeyOptions[] = {"--key",      "--radius-key", "--wep-key1",
                                                   "--wep-key2", "--wep-key3",   "--wep-key4"};
inline constexpr std::string_view kKeyFileSuffix = "-file";
// The longest key file read; the longest key takes 64 bytes.
inline constexpr std::size_t kKeyFileLimit = 4096;

// The key options `valueOptions` names, in the order of kKeyOptions.
std::vector<std::string_view> KeyOptionsOf(std::string_view valueOptions);
// `valueOptions` with KEY-file added after each key option KEY it names.
std::string WithKeyFileOptions(std::string_view valueOptions);

enum class KeyReading { kRead, kBadUsage, kFailed, kInterrupted };

// Replaces each KEY-file F, and each KEY given as "-", by KEY with the key
// read; `input` is standard input's descriptor. Refuses KEY given together
// with KEY-file, and more than one key from standard input. Each problem is
// one line on `err`.
KeyReading ReadKeys(ParsedArguments& parsed, int input, const std::stop_token& stop,
                    std::ostream& err);
