// devicectl links end to end: devsim plays a network of access points, their
// stations, stations of an absent access point and a router, and devicectl
// shows which station hangs on which access point.

#include <sys/wait.h>

#include <fstream>
#include <map>
#include <set>

#include "model/device_text.h"
#include "model/record_text.h"
#include "network_fixture.h"
#include "sim/topology.h"
#include "util/json_reader.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DeviceLinksTest : public NetworkTest {
 protected:
  struct Run {
    int status = -1;
    std::string out;
    std::string err;
  };
  Run Devicectl(const std::string& args) {
    const std::string command = "XDG_RUNTIME_DIR='" + scratch_.string() + "' XDG_CACHE_HOME='" +
                                (scratch_ / "cache").string() + "' '" DEVICECTL_PATH "' " + args +
                                " >'" + (scratch_ / "out").string() + "' 2>'" +
                                (scratch_ / "err").string() + "'";
    Run run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(scratch_ / "out");
    run.err = ReadFile(scratch_ / "err");
    return run;
  }
};

std::set<std::string> Macs(const JsonValue* devices) {
  std::set<std::string> macs;
  if (devices == nullptr) return macs;
  for (const JsonValue& device : devices->items) macs.insert(device.Find("mac")->text);
  return macs;
}

// 3 access points with 2 stations each (the first two with one SSID), 2
// stations of absent access points and a router: 12 devices. The first
// access point's name carries an escape sequence.
TEST_F(DeviceLinksTest, JsonPutsEachStationUnderItsAccessPoint) {
  // Eleven more sections follow the named one, so the file holds 12 devices; only the last sets
  // work_mode, and that device is expected under "others".
  std::string file = "[device]\nname = mast\\e[1m 北\n";
  for (int i = 1; i < 11; ++i) file += "[device]\n";
  file += "[device]\nwork_mode = 7\n";
  const std::string path = WriteDeviceFile(file);
  std::vector<SimDevice> devices;
  std::string error;
  ASSERT_TRUE(LoadPopulationFile(path, PopulationPlan{}, devices, error)) << error;
  ASSERT_EQ(devices.size(), 12u);
  // Applies the same 3:2:2 topology to the local copy that devsim gets, so the expected MACs and
  // settings match what devsim plays: indices 0, 3 and 6 are access points, 1-2, 4-5 and 7-8 their
  // stations, 9-10 stations of absent access points, and 11 the rest.
  ASSERT_TRUE(ApplyTopology({3, 2, 2}, devices, error)) << error;
  const auto mac = [&](std::size_t i) { return MacAddressText(devices[i].mac); };
  StartDevsim({"--file", path, "--topology", "3:2:2"});

  // Output is JSON, so it can be parsed and compared by MAC; the search runs for 6 seconds.
  const Run run = Devicectl("links --json --search-seconds 6");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const Result<JsonValue> tree = ParseJson(run.out);
  ASSERT_TRUE(tree) << tree.reason() << "\n" << run.out;

  std::map<std::string, std::set<std::string>> stationsOf;
  const JsonValue* accessPoints = tree->Find("access_points");
  ASSERT_TRUE(accessPoints) << run.out;
  for (const JsonValue& ap : accessPoints->items) {
    stationsOf[ap.Find("mac")->text] = Macs(ap.Find("stations"));
  }
  // Maps and sets make this check blind to the order of access points and stations; only the
  // pairing counts.
  EXPECT_EQ(stationsOf, (std::map<std::string, std::set<std::string>>{{mac(0), {mac(1), mac(2)}},
                                                                      {mac(3), {mac(4), mac(5)}},
                                                                      {mac(6), {mac(7), mac(8)}}}))
      << run.out;
  // Unlike the map check above, this relies on order: device 0 must be listed first.
  const JsonValue& first = accessPoints->items.at(0);
  // The `\e` written in the device file must come back as the escape byte 0x1b, and the multibyte
  // character must pass through unchanged.
  EXPECT_EQ(first.Find("name")->text, "mast\x1b[1m 北");
  EXPECT_EQ(first.Find("ssid")->text, "Site-1");
  EXPECT_EQ(first.Find("channel")->Integer(0, 255), devices[0].settings.channel);

  // Each absent access point as its stations name it.
  const JsonValue* missing = tree->Find("access_point_not_found");
  ASSERT_TRUE(missing) << run.out;
  ASSERT_EQ(missing->items.size(), 2u) << run.out;
  // The groups are checked in order, so group o must belong to device 9 + o.
  for (std::size_t o = 0; o < 2; ++o) {
    const JsonValue& group = missing->items[o];
    // The group is keyed by the bridge MAC from the device's settings, which is formatted with
    // MacText, not by the station's own MAC.
    EXPECT_EQ(group.Find("bridge_mac")->text, MacText(devices[9 + o].settings.bridge_mac));
    EXPECT_EQ(group.Find("bridge_ssid")->text, "Lost-" + std::to_string(o + 1));
    EXPECT_EQ(Macs(group.Find("stations")), std::set<std::string>{mac(9 + o)});
  }
  // Exactly one device, the twelfth, is left outside every access point and every absent group.
  EXPECT_EQ(Macs(tree->Find("others")), std::set<std::string>{mac(11)}) << run.out;
}

}  // namespace
