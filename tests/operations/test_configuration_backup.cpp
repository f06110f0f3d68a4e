// The configuration backup file: what it holds, that it reads back as it was
// written, that the reader refuses every damaged or foreign file with its
// reason, and that the file on disk is its owner's alone.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/backup_file.h"
#include "operations/configuration_backup.h"
#include "tests/samples/sample_management_device.h"
#include "tests/util/temp_directory.h"

namespace {

// A station of an access point, with a text that needs escaping and keys in
// every slot.
ap_info_stu SavedDevice() {
  // Starts from the sample device of model 10 and overwrites fields: `ap_name` holds non-ASCII
  // text, a quote and a backslash to exercise escaping.
  ap_info_stu device = SampleManagementDevice(10);
  SetTerminatedText(device.mac, "02:00:00:00:00:0a");
  SetAreaText(device.version, device.version_len, "V2.1.0");
  SetAreaText(device.ap_name, device.ap_name_len, "屋顶 \"east\"\\1");
  SetAreaText(device.wep_key_value3, device.wep_key_value3_len, "0123456789");
  device.bridge_work_mode = 2;
  const MacBytes ap = ParseMacText("02:00:00:00:00:01");
  // `bridge_mac` takes the raw six bytes of the parsed MAC.
  std::memcpy(device.bridge_mac, ap.data(), ap.size());
  device.bridge_channel = 149;
  SetAreaText(device.bridge_ssid, device.bridge_ssid_len, "uplink");
  device.bridge_security[0] = 3;
  device.vlan_en = 1;
  device.vlan_id_lan4 = 4094;
  device.restart_time = 1439;
  return device;
}

// Replaces the first occurrence only; a missing `from` records a test failure and returns the text
// unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Fragments are matched as exact text, spacing included; `ap_name` shows a quote written as `\"`
// and a backslash as `\\`.
TEST(ConfigurationBackup, HoldsTheModelVersionMacAndEverySettingWithKeys) {
  const std::string json = BackupJson(BackupOf(SavedDevice()));
  for (const std::string expected :
       {"\"format\": \"device-configuration\"", "\"format_version\": 1", "\"model_code\": 10",
        "\"firmware_version\": \"V2.1.0\"", "\"mac\": \"02:00:00:00:00:0a\"",
        "\"ip\": \"10.77.1.5\"", "\"ap_name\": \"屋顶 \\\"east\\\"\\\\1\"",
        "\"ssid\": \"north-tower\"", "\"wpapsk_key_value\": \"12345678\"",
        "\"wep_key_value3\": \"0123456789\"", "\"wpa_key\": \"radius-secret\"",
        "\"bridge_mac\": \"02:00:00:00:00:01\"", "\"bridge_ssid\": \"uplink\"",
        "\"bridge_secure_mode\": 3", "\"vlan_id_lan4\": 4094", "\"restart_time\": 1439"}) {
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
  }
}

TEST(ConfigurationBackup, ReadsBackWhatItWrote) {
  const ConfigurationBackup written = BackupOf(SavedDevice());
  const Result<ConfigurationBackup> read = ParseBackupJson(BackupJson(written));
  ASSERT_TRUE(read) << read.reason();
  EXPECT_EQ(read->model, 10);
  EXPECT_EQ(read->firmwareVersion, "V2.1.0");
  EXPECT_EQ(read->mac, "02:00:00:00:00:0a");
  // Compares every byte of the settings structure, so each saved field must come back exactly.
  EXPECT_EQ(std::memcmp(&read->settings, &written.settings, sizeof written.settings), 0);
  // Only the saved settings: nothing of the device's state travels.
  EXPECT_EQ(read->settings.up_time, 0u);
  EXPECT_EQ(read->settings.rf_count, 0);
}

// One refused file: `name` becomes the test's name and `reason` must appear within the parser's
// reason.
struct RefusedCase {
  const char* name;
  std::string from;  // replaced in a good file; empty: `to` is the whole file
  std::string to;
  const char* reason;
};

class ConfigurationBackupRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(ConfigurationBackupRefuses, WithTheReason) {
  const RefusedCase& c = GetParam();
  const std::string good = BackupJson(BackupOf(SavedDevice()));
  // An empty `from` makes `to` the whole file; otherwise one piece of a good file is replaced.
  const std::string text = c.from.empty() ? c.to : Replaced(good, c.from, c.to);
  const Result<ConfigurationBackup> read = ParseBackupJson(text);
  ASSERT_FALSE(read);
  EXPECT_NE(read.reason().find(c.reason), std::string::npos) << read.reason();
}

// Each case damages one thing: Cut drops the final brace, MissingSetting deletes the
// four-space-indented tx_power line, 65536 is one past the range, 33 bytes is one past the ssid's
// 32, and 100 '[' passes the nesting limit.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigurationBackupRefuses,
    testing::Values(
        RefusedCase{"Empty", "", "", "not a device configuration file: line 1 column 1"},
        RefusedCase{"Cut", "  }\n}\n", "  }\n", "',' or '}' was expected"},
        RefusedCase{"NotAnObject", "", "[1]", "not a JSON object"},
        RefusedCase{"OtherFormat", "\"device-configuration\"", "\"something-else\"",
                    "\"format\" is not \"device-configuration\""},
        RefusedCase{"NewerVersion", "\"format_version\": 1", "\"format_version\": 2",
                    "format version 2, newer than this program reads (1)"},
        RefusedCase{"NewerVersionOfAnotherShape", "",
                    "{\"format\":\"device-configuration\",\"format_version\":7,\"devices\":[]}",
                    "format version 7, newer"},
        RefusedCase{"ModelNameOfAnotherCode", "\"model_code\": 10", "\"model_code\": 1",
                    "\"model\" is not the name of model code 1"},
        RefusedCase{"BadMac", "\"mac\": \"02:00:00:00:00:0a\"", "\"mac\": \"02:00:00:00:0a\"",
                    "\"mac\" is not a MAC address"},
        RefusedCase{"MissingSetting", "    \"tx_power\": 20,\n", "", "\"tx_power\" is missing"},
        RefusedCase{"NumberOutOfRange", "\"vlan_id_lan4\": 4094", "\"vlan_id_lan4\": 65536",
                    "\"vlan_id_lan4\" is not a whole number from 0 to 65535"},
        RefusedCase{"Fraction", "\"tx_power\": 20", "\"tx_power\": 20.0", "\"tx_power\" is not"},
        RefusedCase{"NumberAsText", "\"tx_power\": 20", "\"tx_power\": \"20\"",
                    "\"tx_power\" is not"},
        RefusedCase{"BadAddress", "\"ip\": \"10.77.1.5\"", "\"ip\": \"10.77.1.500\"",
                    "\"ip\" is not an address"},
        RefusedCase{"TextTooLong", "\"ssid\": \"north-tower\"",
                    "\"ssid\": \"" + std::string(33, 'x') + "\"",
                    "\"ssid\" is longer than the device's 32 bytes"},
        RefusedCase{"ZeroInText", "\"ssid\": \"north-tower\"", "\"ssid\": \"a\\u0000b\"",
                    "\"ssid\" holds a zero character"},
        RefusedCase{"UnknownSetting", "\"tx_power\": 20", "\"tx_power\": 20, \"tx_boost\": 1",
                    "unknown setting \"tx_boost\""},
        RefusedCase{"DuplicateSetting", "\"tx_power\": 20", "\"tx_power\": 20, \"tx_power\": 27",
                    "the member \"tx_power\" appears twice"},
        RefusedCase{"InvalidUtf8", "\"ssid\": \"north-tower\"", "\"ssid\": \"north\xff\"",
                    "invalid UTF-8 in a string"},
        RefusedCase{"TrailingText", "  }\n}\n", "  }\n}\n}", "text after the end"},
        RefusedCase{"DeeplyNested", "", std::string(100, '['), "nested too deeply"}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

// umask 0 leaves the file's mode to the writer alone; the mask is restored right after writing. An
// older 0644 file of the same name must end up 0600.
TEST(BackupFile, IsCreatedForItsOwnerAloneAndReadsBack) {
  TempDirectory dir;
  const mode_t previous = ::umask(0);
  const std::filesystem::path path = dir.path() / BackupFileName("02:00:00:00:00:0a");
  // An older file of the same name, readable by all, is replaced.
  dir.Write(path.filename(), "old");
  ::chmod(path.c_str(), 0644);
  const Status written = WriteBackupFile(path, BackupOf(SavedDevice()));
  ::umask(previous);
  ASSERT_TRUE(written) << written.reason();
  // The name is the MAC with each colon turned into a hyphen, plus `.json`.
  EXPECT_EQ(path.filename(), "02-00-00-00-00-0a.json");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // 07777 keeps the permission bits plus setuid, setgid and sticky; all must be exactly 0600.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  const Result<ConfigurationBackup> read = ReadBackupFile(path);
  ASSERT_TRUE(read) << read.reason();
  EXPECT_EQ(read->mac, "02:00:00:00:00:0a");
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Reasons are checked by substring: a missing path, a folder, a file one byte over
// kMaxBackupFileSize, and unparsable text.
TEST(BackupFile, ReadRefusesWhatIsNoBackupAndNamesTheFile) {
  TempDirectory dir;
  const auto reasonOf = [](const std::filesystem::path& path) {
    const Result<ConfigurationBackup> read = ReadBackupFile(path);
    return read ? std::string() : read.reason();
  };
  EXPECT_NE(reasonOf(dir.path() / "missing.json").find("No such file"), std::string::npos);
  EXPECT_NE(reasonOf(dir.path()).find("is not a regular file"), std::string::npos);
  const auto large = dir.Write("large.json", std::string(kMaxBackupFileSize + 1, ' '));
  EXPECT_NE(reasonOf(large).find("bytes long"), std::string::npos);
  const auto damaged = dir.Write("damaged.json", "{\"format\": ");
  // A parse failure names the file in quotes before the parser's reason.
  EXPECT_NE(reasonOf(damaged).find("\"" + damaged.string() + "\": not a device configuration"),
            std::string::npos)
      << reasonOf(damaged);
}

}  // namespace
