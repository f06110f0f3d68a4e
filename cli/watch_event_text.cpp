/*
 * Formats each watch event as a text line or a JSON object, both starting with the time from
 * Iso8601Time. The text line runs each device value through ShownValue, while the JSON writes
 * values through JsonString. Both forms take the watched fields from WatchedFields in its order.
 */
#include "cli/watch_event_text.h"

#include <ctime>

#include "cli/device_json.h"
#include "cli/terminal_text.h"
#include "model/device_text.h"
#include "model/record_text.h"

namespace {

// ap1 stays ap1, while a b becomes "a b" and an empty value becomes "", so a reader splitting on
// blanks and = still sees one value; inner quotes get a backslash.
std::string ShownValue(const std::string& value) {
  std::string safe = TerminalText(value);
  if (!safe.empty() && safe.find_first_of(" \"=") == std::string::npos) return safe;
  std::string quoted = "\"";
  for (const char c : safe) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
}

// Looks the field up by name in WatchedFields; a name not listed there gives an empty text.
std::string FieldText(const ap_info_stu& device, std::string_view name) {
  for (const WatchedField& field : WatchedFields()) {
    if (field.name == name) return field.text(device);
  }
  return {};
}

}  // namespace

std::string Iso8601Time(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // localtime_r writes into the local struct instead of shared static storage.
  localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  // %z gives +0100; ISO 8601 as most readers expect it has +01:00.
  std::string iso = text;
  // "+0100" becomes "+01:00" by inserting a colon before the last two characters; results shorter
  // than five characters are left as they are.
  if (iso.size() >= 5) iso.insert(iso.size() - 2, ":");
  return iso;
}

std::string EventTextLine(const DeviceEvent& event, const std::string& time) {
  std::string line = time + " " + std::string(EventKindText(event.kind)) + " " + event.mac;
  switch (event.kind) {
    case DeviceEventKind::kFound:
      line += " model=" + ShownValue(ModelText(event.device.ap_type));
      for (const WatchedField& field : WatchedFields()) {
        line += " " + std::string(field.name) + "=" + ShownValue(field.text(event.device));
      }
      break;
    case DeviceEventKind::kLost:
      line += " ip=" + ShownValue(FieldText(event.device, "ip")) +
              " name=" + ShownValue(FieldText(event.device, "name"));
      break;
    case DeviceEventKind::kChanged:
    case DeviceEventKind::kRestarted:
      // Changes are joined with "; ", the first preceded by a blank: name: a -> b; ip: x -> y.
      for (std::size_t i = 0; i < event.changes.size(); ++i) {
        const WatchedChange& change = event.changes[i];
        line += (i == 0 ? " " : "; ") + change.field + ": " + ShownValue(change.before) + " -> " +
                ShownValue(change.after);
      }
      break;
  }
  return line;
}

std::string EventJsonLine(const DeviceEvent& event, const std::string& time) {
  std::string json = "{\"time\":" + JsonString(time) +
                     ",\"event\":" + JsonString(EventKindText(event.kind)) +
                     ",\"mac\":" + JsonString(event.mac) +
                     ",\"model\":" + JsonString(ModelText(event.device.ap_type));
  for (const WatchedField& field : WatchedFields()) {
    json += "," + JsonString(field.name) + ":" + JsonString(field.text(event.device));
  }
  json += ",\"up_time\":" + std::to_string(event.device.up_time);
  if (event.kind == DeviceEventKind::kRestarted && !event.changes.empty()) {
    // The old up time is written without quotes, as a JSON number, so before must hold decimal
    // digits.
    json += ",\"up_time_before\":" + event.changes.front().before;
  }
  // A restart carries up_time_before instead of a changes object.
  if (event.kind == DeviceEventKind::kChanged) {
    json += ",\"changes\":{";
    for (std::size_t i = 0; i < event.changes.size(); ++i) {
      const WatchedChange& change = event.changes[i];
      json += (i == 0 ? "" : ",") + JsonString(change.field) +
              ":{\"old\":" + JsonString(change.before) + ",\"new\":" + JsonString(change.after) +
              "}";
    }
    json += "}";
  }
  return json + "}";
}
