/*
 * Parses one JSON text by recursive descent, with every step advancing the shared position pos_
 * over text_. Document calls Value, which dispatches on the first character to Object, Array,
 * String, Number or Literal. Containers call Value again for each member or item. A step that
 * fails records a message through Fail and returns false, each caller returns false in turn, and
 * Document turns the recorded message into the Status. Numbers keep their literal text, and
 * JsonValue::Integer converts it later.
 */
#include "util/json_reader.h"

#include <charconv>

#include "util/utf8.h"

namespace {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  Result<JsonValue> Document() {
    // Editors on other systems may put a byte order mark first.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    JsonValue value;
    if (!Value(value, 0)) return Status::Failure(failure_);
    SkipBlanks();
    // For example, "1 2" fails here at column 3.
    if (pos_ != text_.size()) return Fail("text after the end of the JSON value");
    return value;
  }

 private:
  Status Fail(std::string_view what) {
    if (failure_.empty()) {
      int line = 1;
      std::size_t lineStart = 0;
      for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
          ++line;
          lineStart = i + 1;
        }
      }
      failure_ = "line " + std::to_string(line) + " column " +
                 std::to_string(pos_ - lineStart + 1) + ": " + std::string(what);
    }
    return Status::Failure(failure_);
  }
  bool Failed(std::string_view what) {
    (void)Fail(what);
    return false;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return Failed("not a JSON value");
    pos_ += word.size();
    return true;
  }

  bool Value(JsonValue& value, int depth) {
    SkipBlanks();
    if (pos_ >= text_.size()) return Failed("the text ends where a value was expected");
    const char c = text_[pos_];
    if (c == '{' || c == '[') {
      // depth counts the containers already entered and is checked before entering another, so the
      // 33rd nested '{' or '[' fails.
      if (depth >= kMaxJsonDepth) return Failed("nested too deeply");
      return c == '{' ? Object(value, depth + 1) : Array(value, depth + 1);
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      return String(value.text);
    }
    if (c == 't' || c == 'f') {
      value.kind = JsonValue::Kind::kBool;
      value.boolean = c == 't';
      return Literal(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      value.kind = JsonValue::Kind::kNull;
      return Literal("null");
    }
    // Any other character goes to Number, which rejects a non-number as "not a JSON value".
    value.kind = JsonValue::Kind::kNumber;
    return Number(value.text);
  }

  bool Object(JsonValue& value, int depth) {
    // The kind is set first because Find below returns null unless kind is kObject.
    value.kind = JsonValue::Kind::kObject;
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      SkipBlanks();
      // After a ',' a name must follow, so the trailing comma in {"a":1,} fails here.
      if (pos_ >= text_.size() || text_[pos_] != '"') return Failed("a member name was expected");
      std::string name;
      if (!String(name)) return false;
      if (value.Find(name) != nullptr) return Failed("the member \"" + name + "\" appears twice");
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Failed("':' was expected");
      ++pos_;
      JsonValue member;
      if (!Value(member, depth)) return false;
      value.members.push_back({std::move(name), std::move(member)});
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      return Failed("',' or '}' was expected");
    }
  }

  bool Array(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::kArray;
    ++pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      JsonValue item;
      // In "[1,]" the value after ',' starts with ']', which Number rejects.
      if (!Value(item, depth)) return false;
      value.items.push_back(std::move(item));
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      return Failed("',' or ']' was expected");
    }
  }

  bool Hex4(uint32_t& unit) {
    if (text_.size() - pos_ < 4) return Failed("a \\u escape needs four hex digits");
    const char* first = text_.data() + pos_;
    // Base 16 accepts upper- and lower-case digits. The end check rejects "12g4", where parsing
    // stops early.
    const auto [end, error] = std::from_chars(first, first + 4, unit, 16);
    if (error != std::errc() || end != first + 4) {
      return Failed("a \\u escape needs four hex digits");
    }
    pos_ += 4;
    return true;
  }

  bool Escape(std::string& out) {
    if (pos_ >= text_.size()) return Failed("the text ends inside a string");
    const char c = text_[pos_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        // Steps back so the reported column is at the letter after the backslash.
        --pos_;
        return Failed("an unknown escape in a string");
    }
    uint32_t unit = 0;
    if (!Hex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return Failed("a lone low surrogate in a \\u escape");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      uint32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") return Failed("a lone high surrogate in a \\u escape");
      pos_ += 2;
      if (!Hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return Failed("a lone high surrogate in a \\u escape");
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, unit);
    return true;
  }

  bool String(std::string& out) {
    ++pos_;
    while (true) {
      if (pos_ >= text_.size()) return Failed("the text ends inside a string");
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        ++pos_;
        if (!Escape(out)) return false;
        continue;
      }
      // Raw bytes below 0x20 are rejected, while 0x7F is accepted; valid UTF-8 is copied unchanged
      // below.
      if (c < 0x20) return Failed("a control character in a string");
      const Utf8Char decoded = DecodeUtf8Char(text_, pos_);
      if (decoded.status != Utf8Status::kValid) return Failed("invalid UTF-8 in a string");
      out.append(text_.substr(pos_, decoded.length));
      pos_ += decoded.length;
    }
  }

  bool Digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  // Follows JSON's number grammar: "-", "01", "1." and "+1" fail, while "-0.5e+3" passes and is
  // kept as written.
  bool Number(std::string& out) {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    const std::size_t integerStart = pos_;
    if (!Digits()) return Failed("not a JSON value");
    // Indexing is in range because Digits matched at least one digit.
    if (text_[integerStart] == '0' && pos_ - integerStart > 1) {
      return Failed("a number with a leading zero");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!Digits()) return Failed("a digit was expected after '.'");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!Digits()) return Failed("a digit was expected in the exponent");
    }
    out = text_.substr(start, pos_ - start);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string failure_;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view name) const {
  if (kind != Kind::kObject) return nullptr;
  for (const JsonMember& member : members) {
    if (member.name == name) return &member.value;
  }
  return nullptr;
}

std::optional<int64_t> JsonValue::Integer(int64_t low, int64_t high) const {
  if (kind != Kind::kNumber) return std::nullopt;
  int64_t value = 0;
  // The whole literal must be consumed, so "1.0" and "1e3" give nullopt, as does a value beyond
  // the int64 range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Each call builds a new parser, so calls share no state.
Result<JsonValue> ParseJson(std::string_view text) { return JsonParser(text).Document(); }
