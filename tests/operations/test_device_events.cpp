/*
 * Tests DiffDeviceViews, which compares two DeviceView maps keyed by MAC and returns found, lost,
 * restarted and changed events. ViewOf builds a view of online devices whose up time is 1000. Each
 * DiffCase row edits a copy of a three-device view. The events are flattened by Line to one text
 * line each and compared with the row's expected lines, in order. A last test diffs against an
 * empty view in both directions.
 */
#include "operations/device_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/store/store_test_support.h"

// Without a language file every translated text is its English key.
namespace {

// Every device starts online with up time 1000, so a row can move the up time forward, which is no
// event, or back, which is a restart.
DeviceView ViewOf(std::initializer_list<int> indexes) {
  DeviceView view;
  for (const int index : indexes) {
    ap_info_stu device = MakeDevice(index);
    device.ap_status = kStatusOnline;
    device.up_time = 1000;
    view.emplace(MacOf(index), device);
  }
  return view;
}

// "kind mac field:old->new ..." for comparison in one line.
std::string Line(const DeviceEvent& event) {
  // EventKindText gives the leading word, and each watched change appends " field:before->after".
  // A rename of device 2 therefore reads "changed <mac> name:Device 2->Roof "east"".
  std::string line = std::string(EventKindText(event.kind)) + " " + event.mac;
  for (const WatchedChange& change : event.changes) {
    line += " " + change.field + ":" + change.before + "->" + change.after;
  }
  return line;
}

// One row: change edits the after view, and events lists the expected lines in the order the diff
// must return them.
struct DiffCase {
  const char* name;
  std::function<void(DeviceView& after)> change;
  std::vector<std::string> events;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const DiffCase& c, std::ostream* out) { *out << c.name; }

class DeviceDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DeviceDiff, FindsTheEvents) {
  const DeviceView before = ViewOf({1, 2, 3});
  // after starts as an exact copy, so any event can only come from the row's change.
  DeviceView after = before;
  GetParam().change(after);
  std::vector<std::string> lines;
  for (const DeviceEvent& event : DiffDeviceViews(before, after)) lines.push_back(Line(event));
  EXPECT_EQ(lines, GetParam().events);
}

ap_info_stu& Second(DeviceView& view) { return view.at(MacOf(2)); }

const std::string kSecond = MacOf(2);

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceDiff,
    ::testing::Values(
        DiffCase{"UpTimeGoingOnIsNoEvent",
                 [](DeviceView& v) {
                   // All three up times move forward together, and the expected list is empty.
                   for (auto& [mac, device] : v) device.up_time += 60;
                 },
                 {}},
        DiffCase{"FoundAndLostInMacOrder",
                 [](DeviceView& v) {
                   // The expected order is found 0, lost 1, found 4. Events are merged in MAC
                   // order rather than grouped by kind.
                   v.erase(MacOf(1));
                   v.emplace(MacOf(0), MakeDevice(0));
                   v.emplace(MacOf(4), MakeDevice(4));
                 },
                 {"found " + MacOf(0), "lost " + MacOf(1), "found " + MacOf(4)}},
        DiffCase{"Renamed",
                 [](DeviceView& v) {
                   SetAreaText(Second(v).ap_name, Second(v).ap_name_len, "Roof \"east\"");
                 },
                 {"changed " + kSecond + " name:Device 2->Roof \"east\""}},
        DiffCase{"EveryOtherFieldInOneEvent",
                 [](DeviceView& v) {
                   // Six fields change on one device yet give one changed event, with the fields
                   // in a fixed order; channel 0 is shown as Auto and an empty SSID as nothing
                   // after the arrow.
                   ap_info_stu& d = Second(v);
                   const IpBytes ip = ParseIpText("10.0.9.9");
                   std::copy(ip.begin(), ip.end(), d.ip);
                   SetAreaText(d.version, d.version_len, "V2.0");
                   d.work_mode = 2;
                   d.channel = 0;
                   SetAreaText(d.ssid, d.ssid_len, "");
                   d.ap_status = kStatusRestarting;
                 },
                 {"changed " + kSecond +
                  " ip:10.0.0.2->10.0.9.9 version:V1.0.2->V2.0 mode:AP->Station channel:36->Auto "
                  "ssid:Net2-> status:Online->Restarting"}},
        DiffCase{"Switches",
                 [](DeviceView& v) {
                   // Device 2's tdmaEn byte changes with no event for it. Device 3 only changes
                   // ap_type, and the event is its rv_sync switch going from N/A to Off.
                   Second(v).bridge_transparent = 1;
                   // Model 1 has no RV-SYNC switch: its byte says nothing.
                   Second(v).tdmaEn = 1;
                   v.at(MacOf(3)).ap_type = 6;
                 },
                 {"changed " + kSecond + " transparent_bridge:Off->On",
                  // A change of model is no event, but the switch it brings is.
                  "changed " + MacOf(3) + " rv_sync:N/A->Off"}},
        DiffCase{"UpTimeBackIsARestart",
                 [](DeviceView& v) { Second(v).up_time = 7; },
                 {"restarted " + kSecond + " up_time:1000->7"}},
        DiffCase{"RestartedWithItsFactorySettings",
                 [](DeviceView& v) {
                   // An up time of 0 together with a rename gives two events for one device: the
                   // restart first, then the change.
                   Second(v).up_time = 0;
                   SetAreaText(Second(v).ap_name, Second(v).ap_name_len, "AP");
                 },
                 {"restarted " + kSecond + " up_time:1000->0",
                  "changed " + kSecond + " name:Device 2->AP"}}),
    [](const ::testing::TestParamInfo<DiffCase>& row) { return std::string(row.param.name); });

// From an empty view every device is found, and to an empty view every device is lost; the lost
// event still holds the device's last record, here ip 10.0.0.2.
TEST(DeviceDiffWhole, AllFoundFromNothingAndAllLostToNothing) {
  const DeviceView view = ViewOf({1, 2});
  const std::vector<DeviceEvent> found = DiffDeviceViews({}, view);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, DeviceEventKind::kFound);
  EXPECT_EQ(AreaText(found[1].device.ap_name, found[1].device.ap_name_len), "Device 2");
  const std::vector<DeviceEvent> lost = DiffDeviceViews(view, {});
  ASSERT_EQ(lost.size(), 2u);
  // A lost device carries what it was last seen as.
  EXPECT_EQ(lost[1].kind, DeviceEventKind::kLost);
  EXPECT_EQ(IpText(lost[1].device.ip), "10.0.0.2");
}

}  // namespace
