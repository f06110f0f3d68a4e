#pragma once
// A strict JSON reader for files the program wrote and a user may have
// edited, damaged or swapped for a hostile one: the whole text must be one
// value, strings valid UTF-8 without raw control characters, no duplicate
// member names, no trailing commas, nesting at most kMaxJsonDepth deep. A
// failure names the line and column and what was wrong there.
//
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

inline constexpr int kMaxJsonDepth = 32;

struct JsonMember;

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

  Kind kind = Kind::kNull;
  bool boolean = false;
  // A string's UTF-8 text, or a number's literal as written.
  std::string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in the file's order

  // The member named `name` of an object; null when absent or not an object.
  const JsonValue* Find(std::string_view name) const;
  // A number that is a whole number from `low` to `high` written without a
  // fraction or exponent; empty otherwise.
  std::optional<int64_t> Integer(int64_t low, int64_t high) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

Result<JsonValue> ParseJson(std::string_view text);
