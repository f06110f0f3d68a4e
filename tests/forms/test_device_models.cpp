/*
 * Tests the device model table and how each model's flags reach the texts, name checks, choice
 * lists, VLAN rows and VLAN payload size. DeviceModels is walked as the reference. Lookups by code
 * and by name must return that very element, and unknown input falls back to the model with code
 * 1. With no language file loaded, list entries and texts are compared against their English keys.
 */
#include "model/device_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "model/command_payloads.h"
#include "model/device_text.h"
#include "rules/checks/name_checks.h"
#include "rules/management/vlan_settings.h"
#include "rules/wireless/country_table.h"
#include "rules/wireless/wireless_lists.h"

// Without a language file every translated text is its English key.
namespace {

// True when any entry's shown text equals key, which works on keys only because nothing is
// translated.
bool Offers(const ChoiceList& list, const std::string& key) {
  return std::ranges::any_of(list.entries,
                             [&key](const ChoiceEntry& entry) { return entry.text == key; });
}

TEST(DeviceModels, EachRowIsFoundByItsCodeAndItsNameOnly) {
  std::set<uint16_t> codes;
  std::set<std::string> names;
  for (const DeviceModel& model : DeviceModels()) {
    // insert reports false on a duplicate, so codes and names must each be unique across the
    // table.
    EXPECT_TRUE(codes.insert(model.code).second) << model.code;
    EXPECT_TRUE(names.insert(model.name).second) << model.name;
    // Comparing addresses makes sure the lookups return the table's own element.
    EXPECT_EQ(&DeviceModelOf(model.code), &model);
    EXPECT_EQ(&DeviceModelNamed(model.name), &model);
    EXPECT_EQ(ModelText(model.code), model.name);
    EXPECT_EQ(ModelCode(model.name), model.code);
  }
  EXPECT_EQ(codes.size(), 22u);
  // An unknown code or name is the first model, as the lists show it.
  for (uint16_t code : {0, 12, 256, 300}) EXPECT_EQ(DeviceModelOf(code).code, 1) << code;
  // Name matching is exact: a trailing space or another case misses and falls back to code 1.
  for (const char* name : {"", "kt100", "LM1", "KT1000 "}) {
    EXPECT_EQ(DeviceModelNamed(name).code, 1) << name;
  }
}

// The groups as the devices' documentation lists them.
TEST(DeviceModels, TheGroupsOfModels) {
  const std::set<uint16_t> strict{4, 261};
  const std::set<uint16_t> tdma{6, 8, 9, 10, 11, 265, 266, 267};
  // Every model in narrow is also in tdma, so the narrow set never appears without the TDMA
  // switch.
  const std::set<uint16_t> narrow{6, 8, 9, 265, 266, 267};
  const std::set<uint16_t> elevenAc{10, 11};
  for (const DeviceModel& model : DeviceModels()) {
    EXPECT_EQ(model.strictNames, strict.contains(model.code)) << model.name;
    EXPECT_EQ(model.tdmaSwitch, tdma.contains(model.code)) << model.name;
    EXPECT_EQ(model.narrowBandwidths, narrow.contains(model.code)) << model.name;
    EXPECT_EQ(model.elevenAc, elevenAc.contains(model.code)) << model.name;
  }
  EXPECT_EQ(DeviceModelOf(10).vlanLans, VlanLans::kThree);
  EXPECT_EQ(DeviceModelOf(11).vlanLans, VlanLans::kOne);
}

// What each row changes in the texts, the forms' rules and the payloads.
TEST(DeviceModels, EachRowDecidesWhatTheFormsOfferAndWhatIsSent) {
  for (const DeviceModel& model : DeviceModels()) {
    const uint16_t code = model.code;
    SCOPED_TRACE(model.name);
    // The TDMA and transparent bridge texts read "N/A" where the model's flag rules the feature
    // out.
    EXPECT_EQ(TdmaText(code, 1) == "N/A", !model.tdmaSwitch);
    EXPECT_EQ(TransparentBridgeText(code, 1, 1) == "N/A", model.strictNames);
    // "mast 5" passes only on models without strict names.
    EXPECT_EQ(CheckDeviceName(u"mast 5", code).passed, !model.strictNames);

    EXPECT_EQ(Offers(WirelessModeList(Band::k5GHz, code, 0), "11ac"), model.elevenAc);
    const ChoiceList bandwidths = BandwidthList(Band::k5GHz, code, kModeElevenAc, 0);
    EXPECT_EQ(Offers(bandwidths, "80MHz"), model.elevenAc);
    // 40MHz is offered to every model, while 80MHz and the 11ac mode are offered only to the
    // elevenAc ones.
    EXPECT_TRUE(Offers(bandwidths, "40MHz"));

    const std::size_t vlanRows = VlanRowsFor(code).size();
    // Three VLAN LANs give six rows, one gives four, none gives two.
    EXPECT_EQ(vlanRows, model.vlanLans == VlanLans::kThree ? 6u
                        : model.vlanLans == VlanLans::kOne ? 4u
                                                           : 2u);
    // The payload size follows HasLongVlanBlock even for an empty section.
    EXPECT_EQ(SetVlanPayload(VlanSection{}, code, false).size(),
              model.HasLongVlanBlock() ? kSetVlanLongPayloadSize : kSetVlanShortPayloadSize);
  }
}

}  // namespace
