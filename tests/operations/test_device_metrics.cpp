/*
 * Tests the device metrics export. DeviceMetricsText writes the devices of an up view and a down
 * view as text, which ReadExposition parses back and SampleValue queries by series name and
 * labels. MetricLabelValue escapes label values, and ReplaceFile writes a file whole, as a metrics
 * file would be written.
 */
#include "operations/device_metrics.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/operations/exposition_reader.h"
#include "tests/store/store_test_support.h"
#include "tests/util/temp_directory.h"
#include "util/replaced_file.h"

// Without a language file every translated text is its English key.
namespace {

// Series names are built from kMetricPrefix rather than spelled out, so these checks hold for
// whatever prefix is set.
const std::string kUp = std::string(kMetricPrefix) + "_up";
const std::string kUpTime = std::string(kMetricPrefix) + "_up_time_seconds";
const std::string kStatus = std::string(kMetricPrefix) + "_status";
const std::string kInfo = std::string(kMetricPrefix) + "_info";
const std::string kCount = std::string(kMetricPrefix) + "s";

TEST(MetricLabelValue, EscapesWhatTheFormatRequiresAndRepairsUtf8) {
  // The backslash, the double quotes and the newline come out as \\, \" and \n; the Chinese text
  // is valid UTF-8 and passes through unchanged.
  EXPECT_EQ(MetricLabelValue("roof \"east\"\\\n屋顶"), "roof \\\"east\\\"\\\\\\n屋顶");
  // The literal is split so that \xff does not swallow the b as another hex digit. The lone 0xFF
  // byte is invalid UTF-8 and becomes U+FFFD, encoded EF BF BD.
  EXPECT_EQ(MetricLabelValue("a\xff"
                             "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(MetricLabelValue(""), "");
}

// up holds an online device with a hostile name and a restarting device. down holds a device whose
// record still says online with up time 99.
TEST(DeviceMetrics, EveryDeviceUpOrDownWithItsInfoAndTheCountsByStatus) {
  DeviceView up, down;
  ap_info_stu hostile = MakeDevice(1);
  hostile.ap_status = kStatusOnline;
  hostile.up_time = 4242;
  hostile.work_mode = 2;
  SetAreaText(hostile.ap_name, hostile.ap_name_len, "a\\b \"c\"\nd}");
  up.emplace(MacOf(1), hostile);
  ap_info_stu restarting = MakeDevice(2);
  restarting.ap_status = kStatusRestarting;
  up.emplace(MacOf(2), restarting);
  ap_info_stu gone = MakeDevice(3);
  gone.ap_status = kStatusOnline;
  gone.up_time = 99;
  down.emplace(MacOf(3), gone);

  std::string error;
  // The info query below uses the raw name, so it only matches if the escaping written out is
  // undone when the text is read.
  const auto samples = ReadExposition(DeviceMetricsText(up, down), error);
  ASSERT_TRUE(samples) << error;
  EXPECT_EQ(SampleValue(*samples, kUp, {{"mac", MacOf(1)}}), 1);
  // A device in the down view reports up 0 and status kStatusOutline, whatever its stored
  // ap_status says.
  EXPECT_EQ(SampleValue(*samples, kUp, {{"mac", MacOf(3)}}), 0);
  EXPECT_EQ(SampleValue(*samples, kUpTime, {{"mac", MacOf(1)}}), 4242);
  // A lost device's up time is not known.
  EXPECT_FALSE(SampleValue(*samples, kUpTime, {{"mac", MacOf(3)}}));
  EXPECT_EQ(SampleValue(*samples, kStatus, {{"mac", MacOf(2)}}), kStatusRestarting);
  EXPECT_EQ(SampleValue(*samples, kStatus, {{"mac", MacOf(3)}}), kStatusOutline);
  EXPECT_EQ(SampleValue(*samples, kInfo,
                        {{"mac", MacOf(1)},
                         {"name", "a\\b \"c\"\nd}"},
                         {"model", "KT100"},
                         {"ip", "10.0.0.1"},
                         {"version", "V1.0.1"},
                         {"mode", "Station"}}),
            1);
  EXPECT_EQ(SampleValue(*samples, kInfo, {{"mac", MacOf(3)}, {"name", "Device 3"}}), 1);
  // Each status has one device here: online, restarting and the one from the down view.
  EXPECT_EQ(SampleValue(*samples, kCount, {{"status", "Online"}}), 1);
  EXPECT_EQ(SampleValue(*samples, kCount, {{"status", "Restarting"}}), 1);
  EXPECT_EQ(SampleValue(*samples, kCount, {{"status", "Outline"}}), 1);
  // Every status is listed, so that its series never disappears.
  EXPECT_EQ(SampleValue(*samples, kCount, {{"status", "Upgrade fail"}}), 0);
}

TEST(DeviceMetrics, NoDevicesIsStillAValidFile) {
  std::string error;
  const auto samples = ReadExposition(DeviceMetricsText({}, {}), error);
  ASSERT_TRUE(samples) << error;
  // Even with no devices the text parses and holds ten samples. None of them can come from a
  // device, and the per-status counts are among them.
  EXPECT_EQ(samples->size(), 10u);
}

// ReplaceFile is called twice on the same path; the second write must leave only its own content.
TEST(ReplaceFile, ReplacesWholeReadableByAllAndLeavesNoTemporaryFile) {
  TempDirectory folder;
  const std::filesystem::path file = folder.path() / "devices.prom";
  ASSERT_TRUE(ReplaceFile(file, "first\n"));
  ASSERT_TRUE(ReplaceFile(file, "second\n"));
  EXPECT_EQ(folder.Read("devices.prom"), "second\n");
  // The file must be readable by other users, not only its owner.
  const auto permissions = std::filesystem::status(file).permissions();
  EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
  // Only the one file is in the folder after two replacements, so no temporary file is left
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // A path under a missing directory fails with a reason that names the path and gives the
  // system's error text.
  const Status missing = ReplaceFile(folder.path() / "no" / "devices.prom", "x");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.reason().find("/no/devices.prom\": No such file or directory"),
            std::string::npos)
      << missing.reason();
  // A path ending in a separator names no file and fails without leaving anything in the folder.
  EXPECT_FALSE(ReplaceFile(folder.path() / "", "x"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
