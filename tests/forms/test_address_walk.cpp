/*
 * Tests AddressesForDevices, which walks a range from first to last and gives each device the next
 * address. The walk skips addresses ending in .0 or .255, and, given AddressesInUse, also those
 * other devices hold. UsableAddressCount must agree with the walk's length. FindShortRange reports
 * a range holding fewer usable addresses than there are devices. Ranges compare as unsigned
 * numbers, so a first address above the last yields nothing.
 */
#include "rules/checks/address_walk.h"

#include "rules/checks/address_rules.h"
#include "rules/checks/short_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// RowName is defined after the instantiation that names it, so it is declared here first, together
// with its row type.
struct WalkCase;
std::string RowName(const ::testing::TestParamInfo<WalkCase>& row);

struct WalkCase {
  const char* name;
  IpBytes first;
  IpBytes last;
  std::size_t devices;
  std::vector<IpBytes> addresses;
};

void PrintTo(const WalkCase& row, std::ostream* out) { *out << row.name; }

class AddressWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(AddressWalk, HandsOutUsableAddressesInOrder) {
  EXPECT_EQ(AddressesForDevices(GetParam().first, GetParam().last, GetParam().devices),
            GetParam().addresses);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressWalk,
    ::testing::Values(
        WalkCase{"SkipsBroadcastAndNetwork",
                 {192, 168, 1, 254},
                 {192, 168, 2, 2},
                 3,
                 {{192, 168, 1, 254}, {192, 168, 2, 1}, {192, 168, 2, 2}}},
        WalkCase{"CarriesIntoSecondOctet",
                 {10, 1, 255, 254},
                 {10, 2, 0, 3},
                 4,
                 {{10, 1, 255, 254}, {10, 2, 0, 1}, {10, 2, 0, 2}, {10, 2, 0, 3}}},
        WalkCase{"StopsWhenEveryDeviceHasOne",
                 {10, 0, 0, 1},
                 {10, 0, 0, 200},
                 2,
                 {{10, 0, 0, 1}, {10, 0, 0, 2}}},
        WalkCase{"FewerAddressesThanDevices",
                 {192, 168, 1, 253},
                 {192, 168, 2, 1},
                 5,
                 {{192, 168, 1, 253}, {192, 168, 1, 254}, {192, 168, 2, 1}}},
        WalkCase{"EndBelowStart", {10, 0, 0, 9}, {10, 0, 0, 8}, 3, {}},
        WalkCase{"OrderIsUnsigned", {200, 1, 1, 1}, {10, 1, 1, 1}, 2, {}},
        WalkCase{"OnlyUnusableAddresses", {10, 0, 0, 255}, {10, 0, 1, 0}, 2, {}},
        WalkCase{"EndsAtTopOfAddressSpace",
                 {255, 255, 255, 250},
                 {255, 255, 255, 255},
                 9,
                 {{255, 255, 255, 250},
                  {255, 255, 255, 251},
                  {255, 255, 255, 252},
                  {255, 255, 255, 253},
                  {255, 255, 255, 254}}},
        WalkCase{
            "OneDeviceTakesFirstAsIs", {192, 168, 1, 20}, {0, 0, 0, 0}, 1, {{192, 168, 1, 20}}},
        WalkCase{"NoDevices", {10, 0, 0, 1}, {10, 0, 0, 9}, 0, {}}),
    RowName);

std::string RowName(const ::testing::TestParamInfo<WalkCase>& row) { return row.param.name; }

// Puts every address in 10.77.4.x so cases name only the last octet.
IpBytes At(uint8_t last) { return {10, 77, 4, last}; }

// held stores the AddressNumber of each address other devices hold; own lists the selected
// devices' current addresses in device order.
AddressesInUse InUse(const std::vector<uint8_t>& held, const std::vector<uint8_t>& own) {
  AddressesInUse inUse;
  for (uint8_t last : held) inUse.held.insert(AddressNumber(At(last)));
  for (uint8_t last : own) inUse.own.push_back(At(last));
  return inUse;
}

// Addresses other known devices hold are passed over like .0 and .255; a
// device may keep its own.
TEST(AddressWalk, PassesOverAddressesOtherDevicesHold) {
  struct Case {
    const char* name;
    AddressesInUse inUse;
    std::size_t devices;
    std::vector<uint8_t> given;
  };
  const Case cases[] = {
      {"others outside the selection", InUse({2, 3, 9}, {9, 10, 11}), 3, {1, 4, 5}},
      {"a device keeps its own", InUse({1, 3, 7}, {1, 7, 3}), 3, {1, 2, 3}},
      {"not another selected device's", InUse({1, 2}, {2, 1}), 2, {2, 3}},
      {"runs short", InUse({2, 3, 5, 6}, {}), 3, {1, 4}},
      {"one device takes the first as it is", InUse({1}, {9}), 1, {1}},
  };
  // Take the range .1 to .6. In the second case, device 0 keeps its own .1 though it is held,
  // device 1 (owning .7) takes the free .2, and device 2 keeps .3. In the third, device 0 passes
  // over .1 because .1 belongs to device 1.
  for (const Case& c : cases) {
    std::vector<IpBytes> given;
    for (uint8_t last : c.given) given.push_back(At(last));
    EXPECT_EQ(AddressesForDevices(At(1), At(6), c.devices, c.inUse), given) << c.name;
  }
}

TEST(UsableAddressCount, CountsWhatTheWalkHandsOut) {
  const std::pair<IpBytes, IpBytes> ranges[] = {{{192, 168, 1, 254}, {192, 168, 2, 2}},
                                                {{10, 1, 255, 254}, {10, 2, 0, 3}},
                                                {{10, 0, 0, 255}, {10, 0, 1, 0}},
                                                {{10, 0, 0, 0}, {10, 0, 3, 255}},
                                                {{10, 0, 0, 9}, {10, 0, 0, 9}},
                                                {{10, 0, 0, 9}, {10, 0, 0, 8}},
                                                {{255, 255, 254, 7}, {255, 255, 255, 255}}};
  for (const auto& [first, last] : ranges) {
    // Asking for 100000 devices makes the walk run to the end of each range, so its length is the
    // full usable count.
    EXPECT_EQ(UsableAddressCount(first, last), AddressesForDevices(first, last, 100000).size())
        << IpText(first.data()) << " to " << IpText(last.data());
  }
  // The whole address space: 254 of every 256, no overflow.
  EXPECT_EQ(UsableAddressCount({0, 0, 0, 0}, {255, 255, 255, 255}), (uint64_t{1} << 24) * 254);
}

// A range short of addresses is reported with how many devices it leaves
// unchanged; one device takes the first address, whatever the range.
TEST(ShortRange, SaysHowManyDevicesKeepTheirAddresses) {
  // Three devices but only .1 and .2: usable is 2 and LeftOver is 3 - 2 = 1.
  const auto shortRange = FindShortRange({10, 77, 4, 1}, {10, 77, 4, 2}, 3);
  ASSERT_TRUE(shortRange);
  EXPECT_EQ(shortRange->usable, 2u);
  EXPECT_EQ(shortRange->LeftOver(), 1u);
  EXPECT_EQ(ShortRangeStatement(*shortRange),
            "The range holds 2 usable addresses for 3 devices; the last 1 will not be changed.");
  EXPECT_EQ(ShortRangeQuestion(*shortRange),
            "The range holds 2 usable addresses for 3 devices; the last 1 will not be changed. "
            "Continue?");
  // .255 and .0 do not count.
  const auto acrossBoundary = FindShortRange({10, 77, 3, 254}, {10, 77, 4, 1}, 3);
  ASSERT_TRUE(acrossBoundary);
  EXPECT_EQ(acrossBoundary->usable, 2u);
  // Ending at .4.2 adds a third usable address, enough for three devices, so nothing is reported.
  EXPECT_FALSE(FindShortRange({10, 77, 3, 254}, {10, 77, 4, 2}, 3));
  EXPECT_FALSE(FindShortRange({10, 77, 4, 1}, {10, 77, 4, 1}, 1));
  // An end below the start leaves no usable address, so both devices are left over.
  EXPECT_EQ(FindShortRange({10, 77, 4, 9}, {10, 77, 4, 1}, 2)->LeftOver(), 2u);

  // What other devices hold is not counted; a device's own address is.
  const auto held = FindShortRange(At(1), At(4), 3, InUse({2, 3}, {}));
  ASSERT_TRUE(held);
  EXPECT_EQ(held->usable, 2u);
  // Once the second and third devices own .2 and .3, those count for them and all three fit.
  EXPECT_FALSE(FindShortRange(At(1), At(4), 3, InUse({2, 3}, {7, 2, 3})));
  // A wide range is walked only as far as the devices need.
  EXPECT_FALSE(FindShortRange({10, 0, 0, 1}, {10, 255, 255, 254}, 2, InUse({1}, {})));
}

}  // namespace
