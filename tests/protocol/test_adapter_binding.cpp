// Local adapter addresses: which one each device is reached through, how the
// list follows the PC's addresses, and an engine without the adapter library.

#include <gtest/gtest.h>

#include "protocol/adapter_address_list.h"
#include "protocol/host_nics_library.h"
#include "protocol/subnet.h"
#include "tests/protocol/engine_fixture.h"

namespace {

const std::string kMac = "00:11:22:33:44:0a";

struct SubnetCase {
  const char* name;
  const char* adapter;
  const char* mask;
  const char* device;
  bool same;
  // Lets gtest show a failing case by its name.
  friend void PrintTo(const SubnetCase& c, std::ostream* out) { *out << c.name; }
};

class SameSubnet : public ::testing::TestWithParam<SubnetCase> {};

TEST_P(SameSubnet, Decides) {
  const SubnetCase& c = GetParam();
  EXPECT_EQ(IsInSameSubnet(c.adapter, c.mask, c.device), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameSubnet,
    ::testing::Values(SubnetCase{"inside", "10.77.0.1", "255.255.0.0", "10.77.200.3", true},
                      SubnetCase{"outside", "10.77.0.1", "255.255.0.0", "10.78.0.3", false},
                      SubnetCase{"host_mask", "10.77.0.1", "255.255.255.255", "10.77.0.1", true},
                      SubnetCase{"unset_adapter", "0.0.0.0", "255.0.0.0", "0.1.2.3", false},
                      SubnetCase{"unset_device", "10.77.0.1", "255.255.0.0", "0.0.0.0", false},
                      SubnetCase{"empty_device", "10.77.0.1", "255.255.0.0", "", false},
                      SubnetCase{"unset_mask", "10.77.0.1", "0.0.0.0", "10.77.0.2", false},
                      SubnetCase{"empty_mask", "10.77.0.1", "", "10.77.0.2", false}),
    [](const auto& row) { return std::string(row.param.name); });

struct SuggestionCase {
  const char* name;
  const char* ip;
  const char* mask;
  const char* gateway;
  std::unordered_set<std::string> taken;
  const char* suggested;
  friend void PrintTo(const SuggestionCase& c, std::ostream* out) { *out << c.name; }
};

class AddressSuggestion : public ::testing::TestWithParam<SuggestionCase> {};

TEST_P(AddressSuggestion, PicksAFreeHostOfTheDevicesSubnet) {
  const SuggestionCase& c = GetParam();
  const std::string suggested = SuggestAddressInSubnet(c.ip, c.mask, c.gateway, c.taken);
  EXPECT_EQ(suggested, c.suggested);
  // Whatever it picks lies in the device's subnet, so the PC would reach it.
  if (!suggested.empty()) {
    // Drops the "/prefix" the suggestion carries.
    const std::string ip = suggested.substr(0, suggested.find('/'));
    // A "/24" suffix can mean the device's mask was unusable and /24 was taken instead, so the
    // check then uses 255.255.255.0.
    const std::string mask = suggested.ends_with("/24") ? "255.255.255.0" : c.mask;
    EXPECT_TRUE(IsInSameSubnet(ip, mask, c.ip));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressSuggestion,
    ::testing::Values(
        SuggestionCase{"class_c", "192.168.5.20", "255.255.255.0", "", {}, "192.168.5.253/24"},
        SuggestionCase{"unknown_mask_is_24", "192.168.5.20", "0.0.0.0", "", {}, "192.168.5.253/24"},
        SuggestionCase{"empty_mask_is_24", "192.168.5.20", "", "", {}, "192.168.5.253/24"},
        SuggestionCase{"odd_mask_is_24", "192.168.5.20", "255.0.255.0", "", {}, "192.168.5.253/24"},
        SuggestionCase{
            "host_mask_is_24", "192.168.5.20", "255.255.255.255", "", {}, "192.168.5.253/24"},
        SuggestionCase{"wide_mask", "172.16.9.9", "255.255.0.0", "", {}, "172.16.255.253/16"},
        SuggestionCase{"device_and_gateway_skipped",
                       "192.168.5.253",
                       "255.255.255.0",
                       "192.168.5.252",
                       {},
                       "192.168.5.251/24"},
        SuggestionCase{"known_devices_skipped",
                       "192.168.5.20",
                       "255.255.255.0",
                       "",
                       {"192.168.5.253", "192.168.5.251", "10.0.0.1"},
                       "192.168.5.252/24"},
        SuggestionCase{"small_subnet_falls_back_to_its_ends",
                       "10.9.9.1",
                       "255.255.255.252",
                       "",
                       {},
                       "10.9.9.2/30"},
        SuggestionCase{"full_small_subnet", "10.9.9.1", "255.255.255.252", "10.9.9.2", {}, ""},
        SuggestionCase{"unset_device", "0.0.0.0", "255.255.255.0", "", {}, ""},
        SuggestionCase{"empty_device", "", "255.255.255.0", "", {}, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(AdapterBinding, EachSubnetIsReachedThroughItsOwnAdapter) {
  EngineFixture f(
      {{"eth0", {{"10.77.0.1", "255.255.0.0"}}}, {"eth1", {{"192.168.8.2", "255.255.255.0"}}}});
  // For device sends, SentDatagram::address is the local address the send goes out from, so each
  // device here must get the address of the adapter whose subnet holds it.
  ASSERT_TRUE(f.engine->SendToDevice("192.168.8.40", kMsgReboot, {}, kMac, false));
  ASSERT_TRUE(f.engine->SendToDevice("10.77.3.3", kMsgReboot, {}, kMac, false));
  const auto sent = f.transport->Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].address, "192.168.8.2");
  EXPECT_EQ(sent[1].address, "10.77.0.1");
}

TEST(AdapterBinding, AddressListFollowsThePcsAddresses) {
  EngineFixture f({{"eth0", {{"10.77.0.1", "255.255.0.0"}, {"10.77.0.2", "255.255.0.0"}}}});
  // Of two addresses in one subnet the one seen first is used.
  ASSERT_TRUE(f.engine->SendToDevice("10.77.5.5", kMsgReboot, {}, kMac, false));
  EXPECT_EQ(f.transport->Sent().back().address, "10.77.0.1");

  // The adapter's first address changes: the old one goes, the new one joins
  // at the end, and the remaining older address now serves the subnet.
  f.adapterSource->Set({{"eth0", {{"10.77.0.9", "255.255.0.0"}, {"10.77.0.2", "255.255.0.0"}}}});
  // The search re-reads the adapters, so the list follows the source's new addresses.
  f.engine->SearchDevices();
  const auto addresses = f.engine->AdapterAddresses();
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(addresses[0].ip, "10.77.0.2");
  EXPECT_EQ(addresses[1].ip, "10.77.0.9");
  ASSERT_TRUE(f.engine->SendToDevice("10.77.5.5", kMsgReboot, {}, kMac, false));
  EXPECT_EQ(f.transport->Sent().back().address, "10.77.0.2");

  // The adapter loses its addresses: nothing reaches the device any more.
  f.adapterSource->Set({{"eth0", {{"0.0.0.0", "0.0.0.0"}}}});
  EXPECT_TRUE(f.engine->RefreshAdapters().empty());
  EXPECT_TRUE(f.engine->AdapterAddresses().empty());
  EXPECT_FALSE(f.engine->SendToDevice("10.77.5.5", kMsgReboot, {}, kMac, false));
}

TEST(AdapterBinding, TheFileServerFacesTheAddressesTheDevicesAreReachedThrough) {
  // Two addresses share 10.77/16: the older one is used, as for every send.
  EngineFixture f({{"eth0", {{"10.77.0.1", "255.255.0.0"}, {"10.77.0.2", "255.255.0.0"}}},
                   {"eth1", {{"192.168.8.2", "255.255.255.0"}}}});
  const auto addresses = f.engine->AdapterAddresses();
  const std::vector<std::string> devices = {"10.77.3.3", "192.168.8.40", "10.77.9.9", "172.16.0.5"};
  EXPECT_EQ(LocalAddressesFacing(addresses, devices),
            (std::vector<std::string>{"10.77.0.1", "192.168.8.2"}));
  for (const std::string& device : devices) {
    // A device that no local address faces cannot be sent to. Every other send must leave from the
    // address LocalAddressIn names.
    if (!LocalAddressIn(addresses, device)) {
      EXPECT_FALSE(f.engine->SendToDevice(device, kMsgReboot, {}, kMac, false)) << device;
      continue;
    }
    ASSERT_TRUE(f.engine->SendToDevice(device, kMsgReboot, {}, kMac, false)) << device;
    EXPECT_EQ(f.transport->Sent().back().address, *LocalAddressIn(addresses, device)) << device;
  }
  EXPECT_EQ(LocalAddressesFacing(addresses, {"10.77.3.3", "10.77.200.1"}),
            std::vector<std::string>{"10.77.0.1"});
  EXPECT_TRUE(LocalAddressesFacing(addresses, {"172.16.0.5", ""}).empty());
  EXPECT_TRUE(LocalAddressesFacing({}, devices).empty());
}

TEST(AdapterBinding, RefreshKeepsOnlyAdaptersWithAUsableFirstAddress) {
  // The valid flag 0, no address at all, and an unset first address (even with a usable second
  // one) each drop an adapter.
  EngineFixture f({{"placeholder", {{"10.1.0.1", "255.255.0.0"}}, 0},
                   {"noaddress", {}},
                   {"unplugged", {{"0.0.0.0", "0.0.0.0"}, {"10.2.0.1", "255.255.0.0"}}},
                   {"eth0", {{"10.77.0.1", "255.255.0.0"}}}});
  const auto adapters = f.engine->RefreshAdapters();
  ASSERT_EQ(adapters.size(), 1u);
  EXPECT_STREQ(adapters[0].adapter_name, "eth0");
  // The one kept record is not linked to another.
  EXPECT_EQ(adapters[0].next, nullptr);
}

TEST(AdapterBinding, WithoutTheLibrarySearchesGoToTheLimitedBroadcastOnly) {
  TempDirectory dir;
  CSqlManagement store(dir.path() / "data.db");
  auto transportOwned = std::make_unique<CFakeTransport>();
  CFakeTransport* transport = transportOwned.get();
  EngineOptions options;
  options.transport = std::move(transportOwned);
  // The library is pointed at a path in a fresh temporary directory where no file was written, so
  // it cannot load.
  options.adapters = std::make_unique<CHostNicsLibrary>(
      std::vector<std::string>{(dir.path() / "libHostNics.so").string()});
  CDeviceEngine engine(store, std::move(options));

  EXPECT_TRUE(engine.RefreshAdapters().empty());
  // The search still goes out, but only once, to the limited broadcast.
  ASSERT_TRUE(engine.SearchDevices());
  const auto sent = transport->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, "255.255.255.255");
  // Without an adapter address no device address can be reached.
  EXPECT_FALSE(engine.SendToDevice("10.77.1.1", kMsgReboot, {}, kMac, true));
  // An announcing device can therefore not be answered.
  engine.ProcessDatagram(EngineSocket::kAnnounce, Announcement(kMac), Address("10.77.1.1"));
  EXPECT_EQ(transport->Sent().size(), 1u);
  EXPECT_TRUE(engine.PendingCommands().empty());
}

TEST(AdapterBinding, TheBuiltLibraryIsLoadedFromTheProgramDirectory) {
  // The tests live beside libHostNics.so, as the program does.
  CHostNicsLibrary library;
  ASSERT_TRUE(library.IsLoaded());
  setenv("HOSTNICS_INCLUDE", "lo", 1);
  const auto records = library.Read();
  unsetenv("HOSTNICS_INCLUDE");
  const bool hasLoopback = std::any_of(records.begin(), records.end(), [](const HostNicsInfo& r) {
    return std::string(r.adapter_name) == "lo" && std::string(r.addresses[0].ip) == "127.0.0.1";
  });
  EXPECT_TRUE(hasLoopback);
  // Once unloaded, the library reports itself not loaded and reads nothing.
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_TRUE(library.Read().empty());
}

}  // namespace
