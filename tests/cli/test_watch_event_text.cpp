/*
 * Checks how watch events are turned into output lines. EventTextLine gives one line of key=value
 * text per event, and EventJsonLine gives one JSON object per line. Both start with the time text
 * that Iso8601Time makes. A found event lists every device field, a lost event only ip and name,
 * and changed and restarted events list their changes as old -> new. In the JSON each event shown
 * carries the full field set and adds a changes object or up_time_before. The device name holds an
 * escape byte, quotes and a line break to show how each format quotes.
 */
#include "cli/watch_event_text.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "tests/store/store_test_support.h"

// Without a language file every translated text is its English key.
namespace {

// A fixed time text with its offset, so the expected lines do not depend on the clock.
constexpr const char* kTime = "2026-12-13T14:05:09+01:00";

// The parts one after another (a chain of + on strings draws a false
// -Warray-bounds from GCC 12).
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

ap_info_stu Device() {
  // The ip, model, version, mode, channel and ssid seen in the expected lines come from
  // MakeDevice(2).
  ap_info_stu device = MakeDevice(2);
  device.ap_status = kStatusOnline;
  device.up_time = 3600;
  SetAreaText(device.ap_name, device.ap_name_len, "roof \x1b[31m\"east\"\n");
  return device;
}

TEST(WatchEventText, EachKindAsATextLine) {
  const std::string mac = MacOf(2);
  // In text, the name is quoted with its escape byte as \e and its quotes and line break
  // backslash-escaped.
  const std::string name = R"(name="roof \e[31m\"east\"\n")";
  const std::string rest =
      " ip=10.0.0.2 version=V1.0.2 mode=AP channel=36 ssid=Net2 status=Online"
      " transparent_bridge=Off rv_sync=N/A";
  EXPECT_EQ(EventTextLine({DeviceEventKind::kFound, mac, Device(), {}}, kTime),
            Joined({kTime, " found ", mac, " model=KT100 ", name, rest}));
  EXPECT_EQ(EventTextLine({DeviceEventKind::kLost, mac, Device(), {}}, kTime),
            Joined({kTime, " lost ", mac, " ip=10.0.0.2 ", name}));
  // A changed value is quoted when it holds a blank or "=" or is empty; "Roof" stays bare.
  EXPECT_EQ(EventTextLine({DeviceEventKind::kChanged,
                           mac,
                           Device(),
                           {{"name", "Roof", "Roof 2"}, {"ssid", "", "x=y"}}},
                          kTime),
            Joined({kTime, " changed ", mac, R"( name: Roof -> "Roof 2"; ssid: "" -> "x=y")"}));
  EXPECT_EQ(EventTextLine({DeviceEventKind::kRestarted, mac, Device(), {{"up_time", "3600", "5"}}},
                          kTime),
            Joined({kTime, " restarted ", mac, " up_time: 3600 -> 5"}));
}

TEST(WatchEventText, JsonCarriesTheMacTheFieldsAndTheChanges) {
  const std::string mac = MacOf(2);
  const std::string start = Joined({R"({"time":")", kTime, R"(","event":")"});
  const std::string fields =
      R"("model":"KT100","name":"roof \u001b[31m\"east\"\n","ip":"10.0.0.2",)"
      R"("version":"V1.0.2","mode":"AP","channel":"36","ssid":"Net2",)"
      R"("status":"Online","transparent_bridge":"Off","rv_sync":"N/A","up_time":3600)";
  EXPECT_EQ(EventJsonLine({DeviceEventKind::kFound, mac, Device(), {}}, kTime),
            Joined({start, R"(found","mac":")", mac, R"(",)", fields, "}"}));
  EXPECT_EQ(
      EventJsonLine({DeviceEventKind::kChanged, mac, Device(), {{"name", "a\"", "b"}}}, kTime),
      Joined({start, R"(changed","mac":")", mac, R"(",)", fields,
              R"(,"changes":{"name":{"old":"a\"","new":"b"}}})"}));
  // JSON gives only the old up time, as up_time_before, because the new one is already among the
  // fields.
  EXPECT_EQ(
      EventJsonLine({DeviceEventKind::kRestarted, mac, Device(), {{"up_time", "7200", "3600"}}},
                    kTime),
      Joined({start, R"(restarted","mac":")", mac, R"(",)", fields, R"(,"up_time_before":7200})"}));
}

TEST(WatchEventText, Iso8601TimeWithTheOffsetOfTheLocalZone) {
  const char* previous = std::getenv("TZ");
  // TZ is saved and restored at the end, since tzset changes state for the whole process.
  const std::string saved = previous != nullptr ? previous : "";
  // In POSIX form, "IST-05:30" is five and a half hours east of UTC, so time 0 prints as 05:30
  // local time with +05:30.
  setenv("TZ", "IST-05:30", 1);
  tzset();
  EXPECT_EQ(Iso8601Time(std::chrono::system_clock::from_time_t(0)), "1970-01-01T05:30:00+05:30");
  setenv("TZ", "UTC0", 1);
  tzset();
  // 86399 s is the last second of the first day after the epoch, at offset +00:00 under UTC0.
  EXPECT_EQ(Iso8601Time(std::chrono::system_clock::from_time_t(86399)),
            "1970-01-01T23:59:59+00:00");
  if (previous != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
