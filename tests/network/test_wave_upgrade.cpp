// devicectl upgrade in waves end to end: devsim plays a network of access
// points with their stations, and devicectl upgrades all of it.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "model/record_text.h"
#include "network_fixture.h"
#include "sim/topology.h"
#include "tests/network/devicectl_run.h"

namespace {

using namespace std::chrono_literals;

// Splits `text` at line feeds, dropping the feeds; a last line without a feed is still kept, and
// an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Ties every devicectl run and every file it makes to the fixture's `scratch_` folder, so each
// test can inspect its output files and leftover upgrade folders there.
class WaveUpgradeTest : public NetworkTest {
 protected:
  using Run = CommandRun;
  Run Devicectl(const std::string& args) { return RunDevicectl(scratch_, args); }
  // Starts devicectl without waiting for it; its output goes to files.
  pid_t Spawn(std::vector<std::string> args) { return SpawnDevicectl(scratch_, std::move(args)); }
  // Waits up to `timeout` for a process started by Spawn and collects its status and output, so a
  // test can signal it while it runs.
  Run Finish(pid_t pid, std::chrono::milliseconds timeout) {
    return FinishDevicectl(scratch_, pid, timeout);
  }
  // The upgrades' private folders still there.
  std::size_t UpgradeFolders() { return UpgradeFoldersIn(scratch_).size(); }
  // Writes 30000 bytes of one repeated value under `scratch_` and returns the path for `--file`;
  // the same name is overwritten.
  std::filesystem::path Firmware(const std::string& name) {
    auto path = scratch_ / name;
    std::ofstream(path, std::ios::binary) << std::string(30000, '\x5a');
    return path;
  }
};

// 4 access points with 4 stations each, 2 stations of absent access points
// and 3 devices as generated: 25 devices of one model.
TEST_F(WaveUpgradeTest, StationsGoBeforeTheirAccessPointInWavesOfTen) {
  // The same count, model and 4:4:2 topology as passed to devsim below, so this copy of the
  // devices names the same MACs devsim plays.
  PopulationPlan plan;
  plan.count = 25;
  plan.models = {3};
  std::vector<SimDevice> devices = GeneratePopulation(plan);
  std::string error;
  ASSERT_TRUE(ApplyTopology({4, 4, 2}, devices, error)) << error;
  std::map<std::string, std::string> apOf;  // station MAC → its access point's MAC
  // Assumes each access point sits at index a*5 with its four stations right after it: for a = 2
  // the AP is device 10 and its stations 11 to 14. Devices 20 to 24 stay out of the map.
  for (std::size_t a = 0; a < 4; ++a) {
    for (std::size_t s = 1; s <= 4; ++s) {
      apOf[MacAddressText(devices[a * 5 + s].mac)] = MacAddressText(devices[a * 5].mac);
    }
  }
  // Upgrade and restart each take 200 ms, devices report V3.0.0 afterwards, and `--log` makes
  // devsim keep the rx and tftp lines read by TakeLog below.
  StartDevsim({"--count", "25", "--models", "3", "--topology", "4:4:2", "--tftp-port", "16969",
               "--upgrade-time", "200", "--restart-time", "200", "--firmware-version", "V3.0.0",
               "--log"});

  // The firmware path is single-quoted because Devicectl takes the whole command line as one
  // string.
  const Run run = Devicectl("upgrade --all --port 16969 --search-seconds 6 --file '" +
                            Firmware("kt300-v3.0.0.bin").string() + "'");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The server's lines about its transfers, and no complaint.
  EXPECT_EQ(run.err.find("devicectl:"), std::string::npos) << run.err;

  // The waves as planned: 16 stations of the APs and the rest before the APs.
  std::vector<std::string> waveLines;
  // Only the wave headings count: 25 devices as 10, 10 and 5 shows waves of at most ten.
  for (const std::string& line : Lines(run.out)) {
    if (line.starts_with("Wave ")) waveLines.push_back(line);
  }
  EXPECT_EQ(waveLines,
            (std::vector<std::string>{"Wave 1 of 3: 10 devices", "Wave 2 of 3: 10 devices",
                                      "Wave 3 of 3: 5 devices"}))
      << run.out;

  // On the wire: each station's upgrade before its AP's, never more than ten
  // fetches at once.
  std::map<std::string, std::size_t> firstUpgrade;
  // `order` ranks each device by its first upgrade request; `fetching` is requests started minus
  // transfers finished, and `mostFetching` is its peak.
  std::size_t order = 0, fetching = 0, mostFetching = 0;
  for (const std::string& line : devsim_->TakeLog()) {
    std::smatch match;
    // Only a MAC's first request counts, because emplace returns false on a repeat, so a resent
    // request neither changes its rank nor raises `fetching`.
    if (std::regex_search(line, match, std::regex("^rx upgrade ([0-9a-f:]{17}) "))) {
      if (firstUpgrade.emplace(match[1], order++).second) {
        mostFetching = std::max(mostFetching, ++fetching);
      }
    } else if (line.starts_with("tftp device=")) {
      --fetching;
    }
  }
  EXPECT_EQ(firstUpgrade.size(), 25u);
  EXPECT_LE(mostFetching, 10u);
  // Every one of the 16 mapped stations must rank below its access point.
  for (const auto& [station, ap] : apOf) {
    ASSERT_TRUE(firstUpgrade.contains(station) && firstUpgrade.contains(ap));
    EXPECT_LT(firstUpgrade[station], firstUpgrade[ap]) << station << " of " << ap;
  }

  // The summary: every device with its name, its versions and its result.
  std::size_t rows = 0;
  // Every output line starting with a device's MAC is taken as its summary row; the total must
  // come to 25.
  for (const SimDevice& device : devices) {
    const std::string mac = MacAddressText(device.mac);
    for (const std::string& line : Lines(run.out)) {
      if (!line.starts_with(mac)) continue;
      ++rows;
      EXPECT_NE(line.find(AreaText(device.settings.ap_name, device.settings.ap_name_len)),
                std::string::npos)
          << line;
      // After the old version the rest of the line must be the new version, `Upgrade success` and
      // a whole number of seconds, up to the line's end.
      const std::string before = AreaText(device.settings.version, device.settings.version_len);
      const std::size_t at = line.find(before);
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_TRUE(std::regex_search(line.substr(at + before.size()),
                                    std::regex("^ +V3\\.0\\.0 +Upgrade success +[0-9]+ s$")))
          << line;
    }
  }
  EXPECT_EQ(rows, 25u) << run.out;
}

// An access point and its station: the station goes first, alone.
TEST_F(WaveUpgradeTest, AFailedStationStopsTheRunUnlessItKeepsGoing) {
  // With topology 1:1, device 0 is the access point and device 1 its station.
  PopulationPlan plan;
  plan.count = 2;
  plan.models = {3};
  const std::vector<SimDevice> devices = GeneratePopulation(plan);
  const std::string ap = MacAddressText(devices[0].mac);
  const std::string station = MacAddressText(devices[1].mac);
  StartDevsim({"--count", "2", "--models", "3", "--topology", "1:1", "--tftp-port", "16969",
               "--upgrade-time", "200", "--restart-time", "200", "--firmware-version", "V3.0.0"});
  // devsim refuses the station's upgrade, so wave 1, which holds only the station, fails.
  ASSERT_EQ(devsim_->Control("refuse " + station + " upgrade"), "ok");
  // Timeouts of 5 s for transfer, upgrade and return keep the failing run short; `--json` gives
  // one line per device.
  const std::string upgrade =
      "upgrade --port 16969 --transfer-seconds 5 --upgrade-seconds 5 "
      "--return-seconds 5 --json --file '" +
      Firmware("fw-3.0.0.bin").string() + "' " + ap + " " + station;
  // The same command without and with `--keep-going`; both runs must exit with 1.
  for (const bool keepGoing : {false, true}) {
    const Run run = Devicectl(upgrade + (keepGoing ? " --keep-going" : ""));
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // The device lines are lines[1] and lines[2], station in wave 1 and then AP in wave 2; the
    // first and last lines are not checked.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_TRUE(lines[1].starts_with(" {\"mac\":\"" + station + "\"")) << lines[1];
    EXPECT_NE(lines[1].find("\"wave\":1,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"result\":\"failed\""), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[2].starts_with(" {\"mac\":\"" + ap + "\"")) << lines[2];
    EXPECT_NE(lines[2].find("\"wave\":2,"), std::string::npos) << lines[2];
    // With `--keep-going` wave 2 still runs and the AP upgrades; without it the AP is marked
    // not_reached and stderr says why.
    if (keepGoing) {
      EXPECT_NE(lines[2].find("\"version_after\":\"V3.0.0\",\"result\":\"upgraded\""),
                std::string::npos)
          << lines[2];
      EXPECT_TRUE(run.err.ends_with("devicectl: 1 of 2 devices were not upgraded\n")) << run.err;
    } else {
      EXPECT_NE(lines[2].find("\"result\":\"not_reached\""), std::string::npos) << lines[2];
      EXPECT_NE(run.err.find("devicectl: a device of wave 1 of 2 was not upgraded; the waves "
                             "after it were not started (--keep-going goes on)\n"),
                std::string::npos)
          << run.err;
    }
  }
}

TEST_F(WaveUpgradeTest, AnInterruptEndsTheWaveAndNamesTheDevicesNotReached) {
  PopulationPlan plan;
  plan.count = 2;
  plan.models = {3};
  const std::vector<SimDevice> devices = GeneratePopulation(plan);
  const std::string ap = MacAddressText(devices[0].mac);
  const std::string station = MacAddressText(devices[1].mac);
  // The station installs for a minute: the interrupt comes while it does.
  StartDevsim({"--count", "2", "--models", "3", "--topology", "1:1", "--tftp-port", "16969",
               "--upgrade-time", "60000"});
  // Arguments are passed one by one, so the path needs no quoting; Spawn returns at once.
  const pid_t pid = Spawn({"upgrade", "--port", "16969", "--json", "--file",
                           Firmware("kt300-v3.bin").string(), "--all"});
  ASSERT_GT(pid, 0);
  // Polls devsim for up to 30 s until the station reports installing; on timeout devicectl's
  // stderr file is printed.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return devsim_->Control("show " + station).find(" upgrade=installing") != std::string::npos;
      },
      30s))
      << ReadFile(scratch_ / "err");
  // While wave 1 runs there is exactly one private upgrade folder.
  EXPECT_EQ(UpgradeFolders(), 1u);
  ASSERT_EQ(kill(pid, SIGINT), 0);
  const Run run = Finish(pid, 10s);
  // 130 is 128 plus SIGINT's number 2, the shell's convention for an end by SIGINT.
  EXPECT_EQ(run.status, 130) << run.out << run.err;
  EXPECT_TRUE(run.err.ends_with(
      "devicectl: interrupted; the upgrade was ended before every device had reported its end\n"))
      << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  // The station was interrupted mid-install (no_end); the AP of wave 2 was never started
  // (not_reached).
  EXPECT_NE(lines[1].find("\"result\":\"no_end\""), std::string::npos) << lines[1];
  EXPECT_TRUE(lines[2].starts_with(" {\"mac\":\"" + ap + "\"")) << lines[2];
  EXPECT_NE(lines[2].find("\"result\":\"not_reached\""), std::string::npos) << lines[2];
  // Nothing is left serving.
  EXPECT_EQ(UpgradeFolders(), 0u);
  // After exit the folder is gone and the AP shows no upgrade state at all.
  EXPECT_EQ(devsim_->Control("show " + ap).find(" upgrade="), std::string::npos);
}

}  // namespace
