// Commands end to end: devicectl (or the engine) in the program's namespace,
// devsim playing the devices, each command answered as a device answers it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <thread>

#include "model/command_payloads.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "network_fixture.h"
#include "protocol/datagram.h"
#include "sim/site_survey.h"
#include "tests/network/devicectl_run.h"

namespace {

using namespace std::chrono_literals;

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// The line of `out` that names `mac`.
std::string LineOf(const std::string& out, const std::string& mac) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(mac)) return line;
  }
  return "";
}

class CommandTest : public NetworkTest {
 protected:
  // Runs devicectl on the program's side with its database in the scratch folder.
  CommandRun Devicectl(const std::string& args) { return RunDevicectl(scratch_, args); }

  // Starts devicectl without waiting for it; its output goes to files. With
  // `readOnlyProgramFolder` it runs in a mount namespace of its own in which
  // the folder of devicectl and its service/ are mounted read-only.
  pid_t SpawnDevicectl(std::vector<std::string> args, bool readOnlyProgramFolder = false) {
    std::vector<std::string> prefix;
    if (readOnlyProgramFolder) {
      const std::string folder = std::filesystem::path(DEVICECTL_PATH).parent_path().string();
      prefix = {"/usr/bin/unshare",
                "--mount",
                "--propagation",
                "private",
                "/bin/sh",
                "-c",
                ("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && "
                 "exec \"$@\""),
                "sh",
                folder};
    }
    return ::SpawnDevicectl(scratch_, std::move(args), prefix);
  }

  // Waits for the spawned devicectl and returns its run.
  CommandRun Finish(pid_t pid, std::chrono::milliseconds timeout) {
    return FinishDevicectl(scratch_, pid, timeout);
  }

  // The private folders of the upgrades in devicectl's runtime folder.
  std::vector<std::filesystem::path> UpgradeFolders() { return UpgradeFoldersIn(scratch_); }

  // Fetches `file` from the upgrade's TFTP server as a device would, from the
  // devices' namespace; true when the whole file came.
  bool FetchFromDeviceSide(const std::string& file, const std::filesystem::path& to) {
    const std::string command = "ip netns exec '" + network_->DeviceNamespace() +
                                "' curl -sf -m 3 -o '" + to.string() + "' tftp://10.77.0.1:16969/" +
                                file + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  std::vector<SimDevice> Devices(const std::string& file) {
    std::vector<SimDevice> devices;
    std::string error;
    EXPECT_TRUE(LoadPopulationFile(file, PopulationPlan{}, devices, error)) << error;
    return devices;
  }

  long Received(const SimDevice& device, const std::string& type) {
    return ParseNumberFields(devsim_->Control("show " + MacAddressText(device.mac)))[type];
  }

  std::string ShownIp(const SimDevice& device) {
    std::smatch match;
    const std::string shown = devsim_->Control("show " + MacAddressText(device.mac));
    return std::regex_search(shown, match, std::regex(" ip=([0-9.]+)")) ? match[1].str() : "";
  }
};

std::string Mac(const SimDevice& device) { return MacAddressText(device.mac); }

TEST_F(CommandTest, RenameSwitchesAndSurveyAreAnsweredAndShowInTheNextReport) {
  const std::string file = WriteDeviceFile(
      "[device]\nbridge_transparent = 0\ntdma = 0\n[device]\nbridge_transparent = 0\ntdma = 0\n"
      "[device]\nmodel = 6\nbridge_transparent = 0\ntdma = 0\nneighbours = 70\n");
  const auto devices = Devices(file);
  ASSERT_EQ(devices.size(), 3u);
  StartDevsim({"--file", file});

  CommandRun run = Devicectl("set-name " + Mac(devices[0]) + " '屋顶 east'");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("Online"), std::string::npos) << run.out;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("acknowledged"), std::string::npos) << run.out;

  run = Devicectl("transparent-bridge on " + Mac(devices[0]) + " " + Mac(devices[1]));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Count(run.out, "acknowledged"), 2) << run.out;
  run = Devicectl("rv-sync on " + Mac(devices[2]));
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  // 70 neighbours come in three pages; the scan completes at the last and
  // every neighbour is listed, strongest first.
  run = Devicectl("survey " + Mac(devices[2]) + " --json");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Count(run.out, "\"mac\":"), 70) << run.out;
  std::vector<int> signals;
  const std::regex signal("\"signal\":(-?[0-9]+)");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), signal);
       it != std::sregex_iterator(); ++it) {
    signals.push_back(std::stoi((*it)[1]));
  }
  EXPECT_TRUE(std::is_sorted(signals.rbegin(), signals.rend())) << run.out;

  // The next reports carry what the commands set.
  run = Devicectl("search --seconds 2 --json");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"ap_name\":\"屋顶 east\""), std::string::npos) << run.out;
  EXPECT_EQ(Count(run.out, "\"bridge_transparent\":1"), 2) << run.out;
  EXPECT_EQ(Count(run.out, "\"tdmaEn\":1"), 1) << run.out;
}

// devicectl bridge runs the wizard's survey, prefill, checks and one
// set_bridge; the device's answer decides the exit status.
TEST_F(CommandTest, BridgeMakesAStationOrReportsTheRefusal) {
  const std::string file = WriteDeviceFile(
      "[device]\nmode_btn = 0\nneighbours = 12\n"
      "[device]\nmode_btn = 2\nneighbours = 12\nrefuse = set_bridge\n"
      "[device]\nmode_btn = 1\nneighbours = 12\n");
  const auto devices = Devices(file);
  ASSERT_EQ(devices.size(), 3u);
  StartDevsim({"--file", file});
  // Each device's neighbour 6 reports WPA2-PSK/TKIP&AES.
  const auto accessPoint = [](const SimDevice& device) {
    const ScanEntry neighbour = GenerateNeighbours(device.mac, 12)[6];
    EXPECT_EQ(neighbour.secure_mode, 6);
    return MacText(neighbour.mac);
  };
  const auto bridge = [&](const SimDevice& device) {
    return Devicectl("bridge " + Mac(device) + " --ap " + accessPoint(device) +
                     " --key pass-1234 --seconds 5");
  };

  CommandRun run = bridge(devices[0]);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("Bridge success"), std::string::npos) << run.out;
  EXPECT_EQ(Received(devices[0], "set_bridge"), 1);
  // The device's next report names the access point it is bridged to.
  run = Devicectl("search --seconds 2 --json");
  EXPECT_EQ(run.status, 0) << run.err;
  const ScanEntry joined = GenerateNeighbours(devices[0].mac, 12)[6];
  const std::string station = LineOf(run.out, " {\"mac\":\"" + Mac(devices[0]));
  EXPECT_NE(station.find("\"bridge_work_mode\":2,\"bridge_mac\":\"" + accessPoint(devices[0]) +
                         "\",\"bridge_channel\":" + std::to_string(joined.channel) +
                         ",\"bridge_ssid\":\"" + AreaText(joined.ssid, joined.ssid_len) + "\""),
            std::string::npos)
      << run.out;

  run = bridge(devices[1]);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[1])).find("Bridge fail"), std::string::npos) << run.out;
  EXPECT_EQ(Received(devices[1], "set_bridge"), 1);

  // The mode switch at the AP position: the message, and nothing sent.
  run = bridge(devices[2]);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("The Mode Switch is at AP position"), std::string::npos) << run.err;
  EXPECT_EQ(Received(devices[2], "site_survey"), 0);
  EXPECT_EQ(Received(devices[2], "set_bridge"), 0);
}

TEST_F(CommandTest, AcknowledgedChangesReachTheStoredRecordWithoutANewSearch) {
  const std::string file =
      WriteDeviceFile("[device]\nwork_mode = 1\nbridge_transparent = 0\nname = roof\n");
  const auto devices = Devices(file);
  const std::string mac = Mac(devices[0]);
  StartDevsim({"--file", file});
  StartEngine();
  ASSERT_TRUE(SearchUntilStored(1));
  ap_info_stu device;
  ASSERT_TRUE(Stored(mac, device));
  const std::string ip = IpText(device.ip);
  ASSERT_EQ(TransparentBridgeText(device.ap_type, device.work_mode, device.bridge_transparent),
            "Off2");

  // What the list shows at its next refresh is the stored record.
  const auto storedName = [&] {
    ap_info_stu now;
    return Stored(mac, now) ? std::string(now.ap_name, now.ap_name_len) : std::string();
  };
  ASSERT_TRUE(engine_->SendToDevice(ip, kMsgSetName, SetNamePayload("mast 屋顶"), mac, true));
  EXPECT_TRUE(WaitUntil([&] { return storedName() == "mast 屋顶"; }, 5s)) << storedName();

  ASSERT_TRUE(engine_->SendToDevice(ip, kMsgSetTransparentBridge, SetTransparentBridgePayload(true),
                                    mac, true));
  const auto storedSwitch = [&] {
    ap_info_stu now;
    if (!Stored(mac, now)) return std::string();
    return TransparentBridgeText(now.ap_type, now.work_mode, now.bridge_transparent);
  };
  EXPECT_TRUE(WaitUntil([&] { return storedSwitch() == "On2"; }, 5s)) << storedSwitch();
  EXPECT_EQ(store_->GetDeviceStatus(mac), kStatusOnline);
}

// What the Status page refuses devicectl refuses too, before anything is
// sent: a name the device cannot take, and a switch the device lacks.
TEST_F(CommandTest, NamesAndSwitchesTheDevicesCannotTakeAreRefused) {
  const std::string file = WriteDeviceFile(
      "[device]\nmodel = 7\nname = roof\n[device]\nmodel = 4\nwork_mode = 1\n"
      "[device]\nmodel = 6\nwork_mode = 6\n[device]\nmodel = 6\nwork_mode = 1\n");
  const auto devices = Devices(file);
  StartDevsim({"--file", file});

  CommandRun run = Devicectl("set-name " + Mac(devices[0]) + " " + std::string(48, 'n'));
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("Device name maximum allowed 32 bytes, only support combination of "
                         "Chinese, ASCII characters"),
            std::string::npos)
      << run.err;
  // A strict model takes no blank.
  run = Devicectl("set-name " + Mac(devices[1]) + " 'north mast'");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("only support combination of Chinese, lowercase letters"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Received(devices[0], "set_name"), 0);
  EXPECT_EQ(Received(devices[1], "set_name"), 0);

  // No device with the switch: the page's message, nothing sent.
  run = Devicectl("rv-sync on " + Mac(devices[0]) + " " + Mac(devices[1]));
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("Please select configurable devices!"), std::string::npos) << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("model KT700 has no RV-SYNC switch"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Received(devices[0], "set_tdma"), 0);
  EXPECT_EQ(Received(devices[1], "set_tdma"), 0);

  // Some with it: those are sent to, the others refused, and the command fails.
  run = Devicectl("transparent-bridge on " + Mac(devices[1]) + " " + Mac(devices[2]) + " " +
                  Mac(devices[3]));
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[1])).find("model KT400 has no transparent bridge"),
            std::string::npos)
      << run.out;
  EXPECT_NE(LineOf(run.out, Mac(devices[2])).find("no transparent bridge switch in WISP mode"),
            std::string::npos)
      << run.out;
  EXPECT_NE(LineOf(run.out, Mac(devices[3])).find("acknowledged"), std::string::npos) << run.out;
  EXPECT_EQ(Received(devices[1], "set_transparent_bridge"), 0);
  EXPECT_EQ(Received(devices[2], "set_transparent_bridge"), 0);
  EXPECT_EQ(Received(devices[3], "set_transparent_bridge"), 1);

  // The search's JSON says so in English.
  run = Devicectl("search --seconds 2 --json");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto objectOf = [&](const SimDevice& device) {
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("\"mac\":\"" + Mac(device) + "\"") != std::string::npos) return line;
    }
    return std::string();
  };
  EXPECT_NE(objectOf(devices[0]).find("\"tdmaEn_str\":\"N/A\""), std::string::npos) << run.out;
  EXPECT_NE(objectOf(devices[2]).find("\"bridge_transparent_str\":\"N/A\""), std::string::npos)
      << run.out;
  EXPECT_NE(objectOf(devices[3]).find("\"bridge_transparent\":1,\"bridge_transparent_str\":\"On\""),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Count(run.out, "On2") + Count(run.out, "Off2"), 0) << run.out;
}

TEST_F(CommandTest, ConfigureSavesTheSameSsidAndScheduleOnTwoDevices) {
  const std::string device =
      "[device]\nmodel = 6\nwork_mode = 1\nsecure_mode = 3\npsk = pass-phrase-1\n";
  const std::string file = WriteDeviceFile(device + "name = roof-a\n" + device + "name = roof-b\n");
  const auto devices = Devices(file);
  ASSERT_EQ(devices.size(), 2u);
  StartDevsim({"--file", file});

  const CommandRun run = Devicectl("configure " + Mac(devices[0]) + " " + Mac(devices[1]) +
                                   " --ssid shared-link --schedule mon,fri@03:30");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // Only what changed; a copy may be retransmitted before its answer is in.
  for (const SimDevice& d : devices) {
    EXPECT_GE(Received(d, "set_wireless"), 1);
    EXPECT_GE(Received(d, "set_reboot_schedule"), 1);
    EXPECT_EQ(Received(d, "set_vlan") + Received(d, "set_ip") + Received(d, "set_name"), 0);
  }
  EXPECT_EQ(Count(run.out, "set_wireless acknowledged"), 2) << run.out;
  EXPECT_EQ(Count(run.out, "set_reboot_schedule acknowledged"), 2) << run.out;

  // The devices' next reports, as the program stores them.
  StartEngine();
  ASSERT_TRUE(SearchUntilStored(2));
  for (const SimDevice& d : devices) {
    ap_info_stu record;
    ASSERT_TRUE(Stored(Mac(d), record));
    EXPECT_EQ(AreaText(record.ssid, record.ssid_len), "shared-link");
    EXPECT_EQ(record.restart_en, 1);
    EXPECT_EQ(record.restart_type, 0x22);
    // `+` reads a field of the packed record by value: a reference to it may be
    // misaligned.
    EXPECT_EQ(+record.restart_time, 210);
  }
}

// Asked for a reboot schedule only, configure says what each device's save
// changes; a device whose stored radio values the dialog does not offer gets
// them replaced, and each such field is marked. --dry-run prints the same
// and sends nothing, as devsim sees on the wire.
TEST_F(CommandTest, ConfigureShowsEveryFieldItChangesAndADryRunSendsNothing) {
  // 2.4 GHz, US, 11b/g/n at 20 MHz on channel 6, WPA2-PSK with AES: all offered.
  const std::string offered =
      "[device]\nmodel = 6\nwork_mode = 1\nrf_type = 0\nrf_en = 1\ncountry_code = 1\n"
      "network_mode = 4\nbandwidth = 0\nchannel = 6\nexpand_channel = 2\nsecure_mode = 3\n"
      "cipher = 0\npsk = pass-phrase-1\n";
  // A 5 GHz wireless mode on a 2.4 GHz radio that is off, WPA-PSK with TKIP&AES.
  const std::string notOffered =
      "[device]\nmodel = 6\nwork_mode = 1\nrf_type = 0\nrf_en = 0\ncountry_code = 1\n"
      "network_mode = 3\nbandwidth = 0\nchannel = 6\nexpand_channel = 2\nsecure_mode = 2\n"
      "cipher = 2\npsk = pass-phrase-2\n";
  const std::string file = WriteDeviceFile(offered + notOffered);
  const auto devices = Devices(file);
  ASSERT_EQ(devices.size(), 2u);
  StartDevsim({"--file", file});
  const std::string both = Mac(devices[0]) + " " + Mac(devices[1]);
  const std::string schedule = " --schedule mon,fri@03:30";
  const auto commandsReceived = [&](const SimDevice& d) {
    long count = 0;
    for (const char* type :
         {"set_name", "set_wireless", "set_reboot_schedule", "set_vlan", "set_ip"}) {
      count += Received(d, type);
    }
    return count;
  };
  const std::string notAsked = "  (not asked: stored value not offered)";

  CommandRun run = Devicectl("configure " + both + schedule + " --dry-run");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[0]))
                .find("would send set_reboot_schedule; nothing sent (--dry-run)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(LineOf(run.out, Mac(devices[1]))
                .find("would send set_wireless, set_reboot_schedule; nothing sent (--dry-run)"),
            std::string::npos)
      << run.out;
  for (const std::string& line : std::vector<std::string>{
           "    restart_type: ", "    restart_time: ", "    rf_en: off -> on" + notAsked,
           "    network_mode: 3 -> 11b/g" + notAsked,
           "    wpapsk_auth_type: tkip-aes -> aes" + notAsked}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  EXPECT_EQ(Count(run.out, notAsked), 3) << run.out;
  EXPECT_EQ(commandsReceived(devices[0]) + commandsReceived(devices[1]), 0);

  // The device whose values are all offered gets the one message asked for.
  run = Devicectl("configure " + Mac(devices[0]) + schedule);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_GE(Received(devices[0], "set_reboot_schedule"), 1);
  EXPECT_EQ(commandsReceived(devices[0]), Received(devices[0], "set_reboot_schedule"));
  EXPECT_EQ(Count(run.out, " acknowledged"), 1) << run.out;
  EXPECT_EQ(Count(run.out, notAsked), 0) << run.out;

  // Keys from standard input and from a file reach the devices.
  const std::filesystem::path keyFile = scratch_ / "psk.txt";
  const std::filesystem::path typed = scratch_ / "typed.txt";
  std::ofstream(keyFile) << "from-a-file-1\n";
  std::ofstream(typed) << "from-stdin-2\n";
  run = Devicectl("configure " + Mac(devices[1]) + schedule + " --key - <'" + typed.string() + "'");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_GE(Received(devices[1], "set_wireless"), 1);
  EXPECT_NE(run.out.find("    wpapsk_key_value: ******** -> ******** (another key)"),
            std::string::npos)
      << run.out;
  run = Devicectl("configure " + Mac(devices[0]) + " --key-file '" + keyFile.string() + "'");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  run = Devicectl("search --seconds 2 --json --show-keys");
  EXPECT_NE(LineOf(run.out, " {\"mac\":\"" + Mac(devices[0]))
                .find("\"wpapsk_key_value\":\"from-a-file-1\""),
            std::string::npos)
      << run.out;
  const std::string saved = LineOf(run.out, " {\"mac\":\"" + Mac(devices[1]));
  for (const std::string field : {"\"rf_en\":1,", "\"network_mode\":0,", "\"wpapsk_auth_type\":0,",
                                  "\"wpapsk_key_value\":\"from-stdin-2\""}) {
    EXPECT_NE(saved.find(field), std::string::npos) << field << "\n" << saved;
  }
}

// A device name with an escape sequence and a line break: the table shows
// it escaped on one row, JSON and CSV keep the exact text. A name that
// starts with "--" is set after "--".
TEST_F(CommandTest, DeviceTextsReachATerminalEscapedAndScriptsExactly) {
  const std::string file = WriteDeviceFile("[device]\nname = \\e[31mred\\nroof\n");
  const auto devices = Devices(file);
  StartDevsim({"--file", file});

  CommandRun run = Devicectl("search --seconds 2");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("\\e[31mred\\nroof"), std::string::npos)
      << run.out;
  EXPECT_EQ(Count(run.out, "\n"), 3) << run.out;  // header, the device, the count
  // The shell's completion offers the MACs the last search listed.
  EXPECT_EQ(ReadFile(scratch_ / "cache" / APP_PROGRAM_NAME / "last-search"),
            Mac(devices[0]) + "\n");

  run = Devicectl("search --seconds 2 --json");
  EXPECT_NE(run.out.find("\"ap_name\":\"\\u001b[31mred\\nroof\""), std::string::npos) << run.out;
  run = Devicectl("search --seconds 2 --csv");
  EXPECT_NE(run.out.find("\r\n\"\x1b[31mred\nroof\","), std::string::npos) << run.out;

  run = Devicectl("set-name " + Mac(devices[0]) + " -- --roof--");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Received(devices[0], "set_name"), 1);
  run = Devicectl("search --seconds 2 --json");
  EXPECT_NE(run.out.find("\"ap_name\":\"--roof--\""), std::string::npos) << run.out;
}

TEST_F(CommandTest, UnknownAndUnreachableDevicesGetNothing) {
  const std::string file = WriteDeviceFile(
      "[device]\nname = roof, \"north\" 屋顶\n"
      "[device]\nreported_ip = 10.99.1.1\n");
  const auto devices = Devices(file);
  StartDevsim({"--file", file, "--restart-time", "500"});
  const std::string unreachable =
      "This device is not in the subnet of any network card of this PC, so commands cannot reach "
      "it. Give the PC an address in its subnet (for example 10.99.255.253/16), then search again.";
  CommandRun run = Devicectl("reboot 02:aa:bb:cc:dd:ee " + Mac(devices[1]) + " " + Mac(devices[0]) +
                             " --search-seconds 3");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, "02:aa:bb:cc:dd:ee").find("unknown device, nothing sent"),
            std::string::npos)
      << run.out;
  EXPECT_NE(LineOf(run.out, Mac(devices[1])).find("10.99.1.1        " + unreachable),
            std::string::npos)
      << run.out;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("Restarting"), std::string::npos) << run.out;
  EXPECT_EQ(Received(devices[1], "reboot"), 0);
  EXPECT_EQ(Received(devices[0], "reboot"), 1);

  // The unreachable device alone fails the command.
  run = Devicectl("set-name " + Mac(devices[1]) + " other --search-seconds 3");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[1])).find(unreachable), std::string::npos) << run.out;
  EXPECT_EQ(Received(devices[1], "set_name"), 0);

  // Both are listed for a spreadsheet, the name quoted as it must be.
  run = Devicectl("search --seconds 1 --csv");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  EXPECT_TRUE(
      run.out.starts_with("\xEF\xBB\xBFLocation,Type,IP,MAC,OperationMode,SSID,Channel,"
                          "Version,Transparent bridge,RV-SYNC,Time\r\n"))
      << run.out;
  EXPECT_EQ(Count(run.out, "\r\n"), 3) << run.out;
  EXPECT_NE(run.out.find("\r\n\"roof, \"\"north\"\" 屋顶\","), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(",10.99.1.1," + Mac(devices[1]) + ","), std::string::npos) << run.out;
}

TEST_F(CommandTest, RebootAndResetSetTheirStatusARefusalLeavesIt) {
  const std::string file = WriteDeviceFile("[device]\n[device]\nrefuse = reboot\n");
  const auto devices = Devices(file);
  StartDevsim({"--file", file, "--restart-time", "1000"});
  CommandRun run = Devicectl("reboot " + Mac(devices[0]) + " " + Mac(devices[1]));
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("Restarting"), std::string::npos) << run.out;
  const std::string refused = LineOf(run.out, Mac(devices[1]));
  EXPECT_NE(refused.find("Online"), std::string::npos) << run.out;
  EXPECT_NE(refused.find("refused"), std::string::npos) << run.out;
  // The failure has its line on stderr too.
  EXPECT_EQ(run.err,
            "devicectl: reboot did not succeed for every device (see each device's line)\n");
  // Retransmission stopped at the answer.
  EXPECT_EQ(Received(devices[1], "reboot"), 1);

  run = Devicectl("reset " + Mac(devices[1]));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[1])).find("Reseting"), std::string::npos) << run.out;
}

TEST_F(CommandTest, MultiDeviceSetIpWalksTheRangeAndDevicesMove) {
  const std::string file = WriteDeviceFile("[device]\n[device]\n[device]\n[device]\n");
  const auto devices = Devices(file);
  StartDevsim({"--file", file, "--restart-time", "300"});
  const std::string command = "set-ip " + Mac(devices[0]) + " " + Mac(devices[1]) + " " +
                              Mac(devices[2]) + " " + Mac(devices[3]) +
                              " --first 10.77.3.254 --last 10.77.4.2 --mask 255.255.0.0"
                              " --gateway 10.77.0.1 --dns1 10.77.0.2";
  // Three usable addresses for four devices: refused unless allowed.
  const CommandRun refused = Devicectl(command);
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("The range holds 3 usable addresses for 4 devices; the last 1 will "
                             "not be changed."),
            std::string::npos)
      << refused.err;
  for (const SimDevice& device : devices) EXPECT_EQ(Received(device, "set_ip"), 0);

  const CommandRun run = Devicectl(command + " --allow-short-range");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string expected[] = {"10.77.3.254", "10.77.4.1", "10.77.4.2"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(run.out.find(Mac(devices[i]) + "  now at " + expected[i]), std::string::npos)
        << run.out;
    EXPECT_TRUE(WaitUntil([&] { return ShownIp(devices[i]) == expected[i]; }, 5s))
        << ShownIp(devices[i]);
  }
  // The range ran out before the last device: it keeps its address.
  EXPECT_NE(LineOf(run.out, Mac(devices[3])).find("unchanged"), std::string::npos) << run.out;
  EXPECT_EQ(Received(devices[3], "set_ip"), 0);
  EXPECT_EQ(ShownIp(devices[3]), Ipv4Text(DeviceIp(devices[3])));
}

TEST_F(CommandTest, SetIpGivesNoDeviceAnAddressAnotherDeviceHolds) {
  const std::string file = WriteDeviceFile(
      "[device]\nip = 10.77.5.1\n[device]\nip = 10.77.5.2\n[device]\nip = 10.77.5.3\n");
  const auto devices = Devices(file);
  StartDevsim({"--file", file, "--restart-time", "300"});
  const std::string mask = " --mask 255.255.0.0";

  // One device: another's address is refused, nothing is sent.
  CommandRun run = Devicectl("set-ip " + Mac(devices[0]) + " --first 10.77.5.2" + mask);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.err, "devicectl: The ip address is already in use, please respecify!\n");
  // Two devices, and what is left of .2 and .3 once their holders are passed over.
  run = Devicectl("set-ip " + Mac(devices[0]) + " " + Mac(devices[2]) +
                  " --first 10.77.5.2 --last 10.77.5.3" + mask);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("The range holds 0 usable addresses for 2 devices"), std::string::npos)
      << run.err;
  for (const SimDevice& device : devices) EXPECT_EQ(Received(device, "set_ip"), 0);

  // The third passes over .1 and .2, which others hold, and keeps its own
  // .3; the first, named second, takes .4.
  run = Devicectl("set-ip " + Mac(devices[2]) + " " + Mac(devices[0]) +
                  " --first 10.77.5.1 --last 10.77.5.9" + mask);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(Mac(devices[2]) + "  now at 10.77.5.3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(Mac(devices[0]) + "  now at 10.77.5.4"), std::string::npos) << run.out;
  EXPECT_TRUE(WaitUntil([&] { return ShownIp(devices[0]) == "10.77.5.4"; }, 5s));
  EXPECT_EQ(ShownIp(devices[1]), "10.77.5.2");
}

TEST_F(CommandTest, SetIpRetransmittedUntilAnsweredAndFollowedOnlyFromTheOldAddress) {
  const std::string file = WriteDeviceFile("[device]\n");
  const auto devices = Devices(file);
  const std::string mac = Mac(devices[0]);
  const std::string oldIp = Ipv4Text(DeviceIp(devices[0]));
  StartDevsim({"--file", file});
  StartEngine({}, 200, 5);
  ASSERT_TRUE(SearchUntilStored(1));
  ASSERT_EQ(devsim_->Control("ignore " + mac + " set_ip 2"), "ok");

  ap_info_stu device;
  ASSERT_TRUE(Stored(mac, device));
  IpBlock block = IpBlockOf(device);
  block.ip = ParseIpText("10.77.9.9");
  block.restart_flag = 0;
  engine_->FollowIpChange(mac, oldIp, "10.77.9.9");
  ASSERT_TRUE(engine_->SendToDevice(oldIp, kMsgSetIp, SetIpPayload(block), mac, true));

  // An answer from another address neither acknowledges nor moves anything.
  const int fake = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{AF_INET, 0, {}, {}};
  inet_pton(AF_INET, "10.77.0.1", &local.sin_addr);
  ASSERT_EQ(0, bind(fake, reinterpret_cast<sockaddr*>(&local), sizeof local));
  std::vector<uint8_t> answer(kDatagramHeaderSize + kSetIpPayloadSize);
  EncodeDatagram(SetIpPayload(block), mac, kMsgSetIp, false, answer);
  const std::size_t repliesRead = engine_->Counters().received[2];
  sockaddr_in reply{AF_INET, htons(kReplyPort), {}, {}};
  inet_pton(AF_INET, "10.77.0.1", &reply.sin_addr);
  ASSERT_GT(sendto(fake, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&reply),
                   sizeof reply),
            0);
  close(fake);
  // Had it acknowledged the command, the copies below would not go out.
  ASSERT_TRUE(WaitUntil([&] { return engine_->Counters().received[2] > repliesRead; }));
  EXPECT_EQ(engine_->Acknowledgements(mac, kMsgSetIp), 0u);
  ASSERT_TRUE(IsOnline(mac, EntryState::kReported));
  EXPECT_EQ(engine_->OnlineDevices()[0].ip, oldIp);

  // The third copy is answered, from the old address; the entry follows.
  EXPECT_TRUE(WaitUntil([&] { return engine_->Acknowledgements(mac, kMsgSetIp) == 1; }, 3s));
  EXPECT_EQ(Received(devices[0], "set_ip"), 3);
  EXPECT_TRUE(WaitUntil([&] { return engine_->OnlineDevices()[0].ip == "10.77.9.9"; }, 1s));
  // Nothing of the set_ip waits; the moved device's announcement may have
  // asked for its report at the new address meanwhile.
  for (const PendingCommand& pending : engine_->PendingCommands()) {
    EXPECT_EQ(pending.type, kMsgDeviceInfo);
    EXPECT_EQ(pending.ip, "10.77.9.9");
  }
  EXPECT_TRUE(WaitUntil([&] { return ShownIp(devices[0]) == "10.77.9.9"; }, 3s));
}

TEST_F(CommandTest, RebootReachesTheAccessPointBeforeItsStation) {
  const std::string file = WriteDeviceFile("[device]\nwork_mode = 1\n[device]\nwork_mode = 1\n");
  const auto devices = Devices(file);
  StartDevsim({"--file", file, "--log", "--restart-time", "500"});
  StartEngine();
  ASSERT_TRUE(SearchUntilStored(2));
  // Pair the second device with the first as its access point.
  ap_info_stu station;
  ASSERT_TRUE(Stored(Mac(devices[1]), station));
  station.bridge_work_mode = 2;
  std::memcpy(station.bridge_mac, devices[0].settings.ssid_mac, 6);
  station.bridge_channel = devices[0].settings.channel;
  const std::string stationIp = IpText(station.ip);
  IpBlock keep = IpBlockOf(station);
  keep.restart_flag = 0;
  ASSERT_TRUE(engine_->SendToDevice(stationIp, kMsgSetBridge, SetBridgePayload(station, keep),
                                    Mac(devices[1]), true));
  ASSERT_TRUE(WaitUntil([&] { return store_->GetDeviceStatus(Mac(devices[1])) == 2; }, 3s));
  engine_->Stop();
  devsim_->TakeLog();

  // The station is named first; its access point is sent to first.
  const CommandRun run = Devicectl("reboot " + Mac(devices[1]) + " " + Mac(devices[0]));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  std::vector<std::string> reboots;
  for (const std::string& line : devsim_->TakeLog()) {
    if (line.starts_with("rx reboot ")) reboots.push_back(line);
  }
  ASSERT_EQ(reboots.size(), 2u);
  EXPECT_NE(reboots[0].find(Mac(devices[0])), std::string::npos) << reboots[0];
  EXPECT_NE(reboots[1].find(Mac(devices[1])), std::string::npos) << reboots[1];
}

TEST_F(CommandTest, UpgradeFetchesTheFileAndEndsInSuccessOrFailure) {
  const std::string file = WriteDeviceFile(
      "[device]\nmodel = 3\n[device]\nmodel = 3\nrefuse = upgrade\n[device]\nmodel = 4\n");
  const auto devices = Devices(file);
  const auto firmware = scratch_ / "firmware" / "fw-2.1.bin";
  std::filesystem::create_directories(firmware.parent_path());
  std::ofstream(firmware, std::ios::binary) << std::string(200000, '\x5a');
  // A file beside the firmware that the devices must not get.
  std::ofstream(firmware.parent_path() / "notes.txt") << "private notes\n";
  // devicectl follows the upgrade once a second: "Upgrading" lasts long
  // enough to be seen, and to fetch from the server meanwhile.
  StartDevsim(
      {"--file", file, "--tftp-port", "16969", "--upgrade-time", "3000", "--restart-time", "300"});

  // Devices of two models are refused before anything is sent.
  CommandRun run = Devicectl("upgrade --port 16969 --file '" + firmware.string() + "' " +
                             Mac(devices[0]) + " " + Mac(devices[2]));
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(Received(devices[0], "upgrade"), 0);

  // The program's own folder is read-only: nothing is written beside it.
  const pid_t pid =
      SpawnDevicectl({"upgrade", "--port", "16969", "--transfer-seconds", "30", "--upgrade-seconds",
                      "30", "--file", firmware.string(), Mac(devices[0]), Mac(devices[1])},
                     true);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Received(devices[0], "upgrade") > 0; }, 20s))
      << ReadFile(scratch_ / "err");
  // While the devices fetch, the server has the firmware and nothing else.
  EXPECT_EQ(UpgradeFolders().size(), 1u);
  EXPECT_TRUE(FetchFromDeviceSide("fw-2.1.bin", scratch_ / "fetched.bin"));
  EXPECT_EQ(std::filesystem::file_size(scratch_ / "fetched.bin"), 200000u);
  EXPECT_FALSE(FetchFromDeviceSide("notes.txt", scratch_ / "fetched.txt"));
  EXPECT_FALSE(FetchFromDeviceSide("../notes.txt", scratch_ / "fetched.txt"));

  run = Finish(pid, 90s);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("Upgrade success"), std::string::npos) << run.out;
  EXPECT_NE(LineOf(run.out, Mac(devices[1])).find("Upgrade fail"), std::string::npos) << run.out;
  // The waiting device answered the query and went on to "Upgrading"; the
  // failed one was not asked.
  EXPECT_NE(run.out.find("  " + Mac(devices[0]) + "  Upgrading"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("  " + Mac(devices[1]) + "  Upgrading"), std::string::npos) << run.out;
  EXPECT_EQ(Received(devices[1], "upgrade_query"), 0);
  EXPECT_TRUE(run.err.ends_with("devicectl: 1 of 2 devices were not upgraded\n")) << run.err;
  // The server and its private folder are gone with the upgrade.
  EXPECT_TRUE(UpgradeFolders().empty());
  EXPECT_FALSE(FetchFromDeviceSide("fw-2.1.bin", scratch_ / "late.bin"));
}

TEST_F(CommandTest, AnInterruptedUpgradeEndsItsServerAndRemovesItsFolder) {
  const std::string file = WriteDeviceFile("[device]\nmodel = 3\n");
  const auto devices = Devices(file);
  const auto firmware = scratch_ / "fw-2.2.bin";
  std::ofstream(firmware, std::ios::binary) << std::string(5000, '\x5a');
  StartDevsim({"--file", file, "--tftp-port", "16969", "--upgrade-time", "60000"});

  const pid_t pid =
      SpawnDevicectl({"upgrade", "--port", "16969", "--file", firmware.string(), Mac(devices[0])});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Received(devices[0], "upgrade") > 0; }, 20s))
      << ReadFile(scratch_ / "err");
  EXPECT_EQ(UpgradeFolders().size(), 1u);
  EXPECT_TRUE(FetchFromDeviceSide("fw-2.2.bin", scratch_ / "fetched.bin"));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  const CommandRun run = Finish(pid, 10s);
  EXPECT_EQ(run.status, 130) << run.err;
  // The interruption is the failure's reason, in the last line on stderr.
  EXPECT_TRUE(run.err.ends_with(
      "devicectl: interrupted; the upgrade was ended before every device had reported its end\n"))
      << run.err;
  EXPECT_TRUE(UpgradeFolders().empty());
  EXPECT_FALSE(FetchFromDeviceSide("fw-2.2.bin", scratch_ / "late.bin"));
}

// An upgrade that fails says why on stderr: the file server's own reason
// when it cannot listen, or that no device acknowledged the command.
TEST_F(CommandTest, AFailedUpgradeSaysWhyOnStderr) {
  const std::string file = WriteDeviceFile("[device]\nmodel = 3\nignore = upgrade\n");
  const auto devices = Devices(file);
  const auto firmware = scratch_ / "fw-2.3.bin";
  std::ofstream(firmware, std::ios::binary) << std::string(5000, '\x5a');
  StartDevsim({"--file", file});
  const std::string upgrade =
      "upgrade --port 16969 --transfer-seconds 2 --upgrade-seconds 2 --file '" + firmware.string() +
      "' " + Mac(devices[0]);

  // Another program holds the server's port on the address facing the devices.
  const int held = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(16969);
  inet_pton(AF_INET, "10.77.0.1", &at.sin_addr);
  ASSERT_EQ(bind(held, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  CommandRun run = Devicectl(upgrade);
  close(held);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("devicectl: FileServer did not start: ")) << run.err;
  EXPECT_NE(run.err.find("10.77.0.1:16969: Address already in use"), std::string::npos) << run.err;
  EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;

  run = Devicectl(upgrade);
  EXPECT_EQ(run.status, 1);
  EXPECT_GT(Received(devices[0], "upgrade"), 0);
  EXPECT_EQ(run.err, "devicectl: no device acknowledged the upgrade command\n");
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("ended as Online"), std::string::npos) << run.out;
}

TEST_F(CommandTest, AStopSignalReleasesTheDevicesAndDeletesTheDatabase) {
  const std::string file = WriteDeviceFile("[device]\n[device]\n");
  ASSERT_EQ(Devices(file).size(), 2u);
  StartDevsim({"--file", file});
  const pid_t pid = SpawnDevicectl({"search", "--seconds", "60", "--verbose"});
  ASSERT_GT(pid, 0);
  // Stopped once both reports are stored, as the engine's events say.
  EXPECT_TRUE(WaitUntil([&] { return Count(ReadFile(scratch_ / "err"), "reported: ") >= 2; }, 10s))
      << ReadFile(scratch_ / "err");
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const CommandRun run = Finish(pid, 3s);
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_NE(run.out.find("2 devices"), std::string::npos) << run.out;
  // The engine stopped before the program ended: every device was released.
  EXPECT_TRUE(WaitUntil([&] { return devsim_->Stats()["releases"] == 2; }, 2s))
      << devsim_->Control("stats");
  EXPECT_FALSE(std::filesystem::exists(scratch_ / APP_PROGRAM_NAME / "data.db"));
}

// devicectl backup writes each device's file for its owner alone. Restore
// onto its own device sends nothing; onto a replacement (the original gone
// silent) exactly the messages whose settings differ; and a damaged, newer or
// foreign file, or an address the original still holds, sends nothing.
TEST_F(CommandTest, BackupThenRestoreOntoTheDeviceAndOntoItsReplacement) {
  // Radio values the dialog offers (2.4 GHz, US, 11b/g/n at 20 MHz on channel
  // 6, WPA2-PSK with AES), so that its save replaces none of them.
  const std::string ap =
      "[device]\nmodel = 6\nwork_mode = 1\nip_mode = 1\nrf_type = 0\nrf_en = 1\n"
      "country_code = 1\nnetwork_mode = 4\nbandwidth = 0\nchannel = 6\nexpand_channel = 2\n"
      "secure_mode = 3\ncipher = 0\n";
  const std::string file =
      WriteDeviceFile(ap + "name = roof-a\nssid = link-a\npsk = pass-phrase-1\nip = 10.77.3.1\n" +
                      ap + "name = spare\nssid = factory\npsk = factory-key\nip = 10.77.3.2\n" +
                      "[device]\nmodel = 1\nwork_mode = 1\nip = 10.77.3.3\n");
  const auto devices = Devices(file);
  ASSERT_EQ(devices.size(), 3u);
  StartDevsim({"--file", file});
  const auto commandsReceived = [&](const SimDevice& d) {
    long count = 0;
    for (const char* type :
         {"set_name", "set_wireless", "set_reboot_schedule", "set_vlan", "set_ip"}) {
      count += Received(d, type);
    }
    return count;
  };

  const std::filesystem::path folder = scratch_ / "backups";
  CommandRun run = Devicectl("backup " + Mac(devices[0]) + " " + Mac(devices[1]) + " " +
                             Mac(devices[2]) + " --out '" + folder.string() + "'");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string saved[3];
  for (int i = 0; i < 3; ++i) {
    std::string name = Mac(devices[i]);
    std::replace(name.begin(), name.end(), ':', '-');
    saved[i] = (folder / (name + ".json")).string();
    struct stat info {};
    ASSERT_EQ(stat(saved[i].c_str(), &info), 0) << saved[i] << "\n" << run.out;
    EXPECT_EQ(info.st_mode & 07777, 0600u);
  }
  EXPECT_NE(ReadFile(saved[0]).find("\"wpapsk_key_value\": \"pass-phrase-1\""), std::string::npos)
      << ReadFile(saved[0]);

  run = Devicectl("restore '" + saved[0] + "'");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(LineOf(run.out, Mac(devices[0])).find("no change, nothing sent"), std::string::npos)
      << run.out;

  const std::filesystem::path damaged = scratch_ / "damaged.json";
  const std::filesystem::path newer = scratch_ / "newer.json";
  std::ofstream(damaged) << ReadFile(saved[0]).substr(0, 200);
  std::string newerText = ReadFile(saved[0]);
  newerText.replace(newerText.find("\"format_version\": 1"), 19, "\"format_version\": 2");
  std::ofstream(newer) << newerText;
  const std::pair<std::string, std::string> refusals[] = {
      {"restore '" + saved[0] + "' --to " + Mac(devices[1]), "already in use"},
      {"restore '" + saved[0] + "' --to " + Mac(devices[2]), "and the device is model"},
      {"restore '" + damaged.string() + "' --to " + Mac(devices[1]), "not a device configuration"},
      {"restore '" + newer.string() + "' --to " + Mac(devices[1]), "format version 2, newer"}};
  for (const auto& [command, reason] : refusals) {
    run = Devicectl(command);
    EXPECT_EQ(run.status, 1) << command << "\n" << run.out << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << command << "\n" << run.err;
    EXPECT_NE(run.err.find("; nothing sent"), std::string::npos) << run.err;
  }
  for (const SimDevice& d : devices) EXPECT_EQ(commandsReceived(d), 0);

  // The original fails; its spare takes its place. The simulated devices
  // differ in more than their names, SSIDs, keys and addresses: the plan says
  // which messages differ, and exactly those reach the spare.
  ASSERT_EQ(devsim_->Control("silent " + Mac(devices[0])), "ok");
  run = Devicectl("restore '" + saved[0] + "' --to " + Mac(devices[1]) + " --dry-run");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  std::smatch planned;
  const std::string planLine = LineOf(run.out, Mac(devices[1]));
  ASSERT_TRUE(std::regex_search(planLine, planned,
                                std::regex("would send (set_name, set_wireless, .*set_ip); "
                                           "nothing sent \\(--dry-run\\)$")))
      << run.out;
  for (const std::string line :
       {"    ip: 10.77.3.2 -> 10.77.3.1\n", "    ap_name: \"spare\" -> \"roof-a\"\n",
        "    ssid: \"factory\" -> \"link-a\"\n",
        "    wpapsk_key_value: ******** -> ******** (another key)\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  EXPECT_EQ(commandsReceived(devices[1]), 0);

  run = Devicectl("restore '" + saved[0] + "' --to " + Mac(devices[1]));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("sends " + planned[1].str() + "\n"), std::string::npos) << run.out;
  for (const char* type :
       {"set_name", "set_wireless", "set_reboot_schedule", "set_vlan", "set_ip"}) {
    const bool inPlan = planned[1].str().find(type) != std::string::npos;
    EXPECT_EQ(Received(devices[1], type) > 0, inPlan) << type;
    EXPECT_EQ(Count(run.out, std::string(type) + " acknowledged"), inPlan ? 1 : 0) << run.out;
  }
  EXPECT_EQ(ShownIp(devices[1]), "10.77.3.1");
}

}  // namespace
