/*
 * Tests how the wireless form builds its choice lists from a device record and rebuilds them when
 * a choice changes. The lists form a chain: wireless mode, then bandwidths for the mode, then
 * channels for country, band and bandwidth, then extension channels from the chosen channel.
 * InitialRadioChoices fills every list from an ap_info_stu. The After...Changed functions rebuild
 * the lists that depend on the changed one, keeping a choice still offered and falling back
 * otherwise. The last tests cover what each work mode locks, what each security mode shows, and
 * the sub-form lists.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/wireless/control_states.h"
#include "rules/wireless/device_values.h"
#include "rules/wireless/radio_choices.h"
#include "rules/wireless/wireless_lists.h"

namespace {

template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// Collects the entry texts so a whole list can be compared in one expectation.
std::vector<std::string> Texts(const ChoiceList& list) {
  std::vector<std::string> texts;
  for (const ChoiceEntry& entry : list.entries) texts.push_back(entry.text);
  return texts;
}

// Returns the index of the country row with this code, or -1 when no row has it. The tests use
// that index as the country's value.
int Row(const char* code) {
  for (int row = 0; row < kCountryRowCount; ++row) {
    if (CountryRows()[row].code == code) return row;
  }
  return -1;
}

using Texts_t = std::vector<std::string>;

struct ModeCase {
  const char* name;
  Band band;
  uint16_t apType;
  int current;
  Texts_t texts;
  std::string selected;
};

void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

class WirelessModes : public ::testing::TestWithParam<ModeCase> {};

// The selected text is compared rather than its position, because mode values are not positions.
// Value 4 on 2.4 GHz picks 11b/g/n, and value 3 on 5 GHz picks 11n.
TEST_P(WirelessModes, ByBandAndModel) {
  const ChoiceList list = WirelessModeList(GetParam().band, GetParam().apType, GetParam().current);
  EXPECT_EQ(Texts(list), GetParam().texts);
  ASSERT_GE(list.selected, 0);
  EXPECT_EQ(list.entries[list.selected].text, GetParam().selected);
}

// 11ac appears only for models 10 and 11. Value 2, which is 11ac on those models, falls back to
// 11a/n on model 6, and an unknown value 9 on 2.4 GHz falls back to 11b/g.
INSTANTIATE_TEST_SUITE_P(
    Table, WirelessModes,
    ::testing::Values(
        ModeCase{"TwoFourGHz", Band::k2_4GHz, 1, 4, {"11b", "11g", "11b/g", "11b/g/n"}, "11b/g/n"},
        ModeCase{"FiveGHz", Band::k5GHz, 6, 3, {"11a", "11n", "11a/n"}, "11n"},
        ModeCase{"FiveGHzKt1000", Band::k5GHz, 10, 2, {"11a", "11n", "11a/n", "11ac"}, "11ac"},
        ModeCase{"FiveGHzKt1100", Band::k5GHz, 11, 0, {"11a", "11n", "11a/n", "11ac"}, "11a"},
        ModeCase{"ElevenAcElsewhereFallsBack", Band::k5GHz, 6, 2, {"11a", "11n", "11a/n"}, "11a/n"},
        ModeCase{"UnknownTwoFourFallsBack",
                 Band::k2_4GHz,
                 1,
                 9,
                 {"11b", "11g", "11b/g", "11b/g/n"},
                 "11b/g"}),
    RowName<ModeCase>);

struct BandwidthCase {
  const char* name;
  Band band;
  uint16_t apType;
  int mode;
  int current;
  Texts_t texts;
  int selected;
};

void PrintTo(const BandwidthCase& row, std::ostream* out) { *out << row.name; }

class Bandwidths : public ::testing::TestWithParam<BandwidthCase> {};

// selected is a position in the list while current is a bandwidth value, and -1 means nothing is
// selected.
TEST_P(Bandwidths, ByBandModelAndMode) {
  const ChoiceList list =
      BandwidthList(GetParam().band, GetParam().apType, GetParam().mode, GetParam().current);
  EXPECT_EQ(Texts(list), GetParam().texts);
  EXPECT_EQ(list.selected, GetParam().selected);
}

const Texts_t kNarrow = {"Auto", "10MHz", "20MHz", "30MHz", "40MHz"};
const Texts_t kWide = {"Auto", "10MHz", "20MHz", "30MHz", "40MHz", "50MHz", "60MHz", "80MHz"};
const Texts_t kPlain = {"Auto", "20MHz", "40MHz"};

// Values and positions differ. On model 6, value 5 sits at position 3 (30MHz), and on model 267
// value 4 is at position 1 (10MHz). The plain list has no 10MHz, so value 4 selects Auto at
// position 0. On model 10, 80MHz appears only for mode 2. Mode 5 on 2.4 GHz gets an empty list
// with -1 selected.
INSTANTIATE_TEST_SUITE_P(
    Table, Bandwidths,
    ::testing::Values(BandwidthCase{"ElevenBgOnlyTwenty", Band::k2_4GHz, 1, 0, 0, {"20MHz"}, 0},
                      BandwidthCase{"ElevenBgnThree", Band::k2_4GHz, 1, 4, 1, kPlain, 2},
                      BandwidthCase{"TwoFourAboveElevenBgnNothing", Band::k2_4GHz, 1, 5, 0, {}, -1},
                      BandwidthCase{"Kt600Narrow", Band::k5GHz, 6, 1, 5, kNarrow, 3},
                      BandwidthCase{"Lm110Narrow", Band::k5GHz, 267, 3, 4, kNarrow, 1},
                      BandwidthCase{"Kt1000ElevenAcEight", Band::k5GHz, 10, 2, 3, kWide, 7},
                      BandwidthCase{"Kt1000ElevenAnDropsWide", Band::k5GHz, 10, 1, 3, kNarrow, 0},
                      BandwidthCase{"OtherModelPlain", Band::k5GHz, 1, 1, 4, kPlain, 0}),
    RowName<BandwidthCase>);

struct ChannelCase {
  const char* name;
  const char* country;
  Band band;
  int bandwidth;
  uint16_t apType;
  std::vector<int> channels;
};

void PrintTo(const ChannelCase& row, std::ostream* out) { *out << row.name; }

class Channels : public ::testing::TestWithParam<ChannelCase> {};

// Every list starts with Auto as a key entry of value 0, and with current channel 0 Auto is
// selected.
TEST_P(Channels, ByCountryBandAndBandwidth) {
  const ChoiceList list = ChannelList(Row(GetParam().country), GetParam().band,
                                      GetParam().bandwidth, GetParam().apType, 0);
  EXPECT_EQ(list.Values(), GetParam().channels);
  ASSERT_FALSE(list.entries.empty());
  EXPECT_EQ(list.entries[0].text, "Auto");
  EXPECT_TRUE(list.entries[0].isKey);
  EXPECT_EQ(list.selected, 0);
}

// A wider bandwidth drops channels. Australia offers 165 at 20MHz but not at 40MHz, and Argentina
// keeps only 149~161 at 80MHz. The Test country offers 8, 179, 181 and 188 to model 6 but not to
// model 10.
INSTANTIATE_TEST_SUITE_P(
    Table, Channels,
    ::testing::Values(
        ChannelCase{"AustraliaTwenty",
                    "AU",
                    Band::k5GHz,
                    0,
                    6,
                    {0, 36, 40, 44, 48, 149, 153, 157, 161, 165}},
        ChannelCase{
            "AustraliaForty", "AU", Band::k5GHz, 1, 6, {0, 36, 40, 44, 48, 149, 153, 157, 161}},
        ChannelCase{"ArgentinaEighty", "AR", Band::k5GHz, 3, 10, {0, 149, 153, 157, 161}},
        ChannelCase{
            "TestKt600KeepsEverything", "Test", Band::k5GHz, 0, 6, {0,   8,   36,  40,  44,  48,
                                                                    52,  56,  60,  64,  100, 104,
                                                                    108, 112, 116, 120, 124, 128,
                                                                    132, 136, 140, 149, 153, 157,
                                                                    161, 165, 179, 181, 188}},
        ChannelCase{
            "TestKt1000LeavesOutItsOwn", "Test", Band::k5GHz, 0, 10, {0,   36,  40,  44,  48,
                                                                      52,  56,  60,  64,  100,
                                                                      104, 108, 112, 116, 120,
                                                                      124, 128, 132, 136, 140,
                                                                      149, 153, 157, 161, 165}},
        ChannelCase{"UnitedStatesTwoFour",
                    "US",
                    Band::k2_4GHz,
                    1,
                    1,
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}),
    RowName<ChannelCase>);

// A channel the country does not offer selects Auto instead of being added. A missing country
// gives an empty list with no selected value.
TEST(Channels, UnknownChannelSelectsAutoAndNoCountryOffersNothing) {
  EXPECT_EQ(ChannelList(Row("AU"), Band::k5GHz, 0, 6, 52).selected, 0);
  EXPECT_EQ(ChannelList(Row("AU"), Band::k5GHz, 0, 6, 149).SelectedValue(), 149);
  const ChoiceList none = ChannelList(std::nullopt, Band::k5GHz, 0, 6, 149);
  EXPECT_TRUE(none.entries.empty());
  EXPECT_FALSE(none.SelectedValue().has_value());
}

struct ExtensionCase {
  const char* name;
  const char* country;
  int mode;
  int bandwidth;
  int channel;
  int expandChannel;
  bool enabled;
  Texts_t texts;
  int selectedValue;  // -1: nothing selected
};

void PrintTo(const ExtensionCase& row, std::ostream* out) { *out << row.name; }

class ExtensionChannels : public ::testing::TestWithParam<ExtensionCase> {};

// The channel list is built first with the row's channel chosen. The extension list is then
// derived from that list and the stored side.
TEST_P(ExtensionChannels, FromTheChosenChannel) {
  const ExtensionCase& c = GetParam();
  const ChoiceList channels = ChannelList(Row(c.country), Band::k2_4GHz, c.bandwidth, 1, c.channel);
  ASSERT_EQ(channels.SelectedValue(), c.channel);
  const ChoiceList list =
      ExtensionChannelList(Band::k2_4GHz, c.mode, c.bandwidth, channels, c.expandChannel);
  EXPECT_EQ(list.enabled, c.enabled);
  EXPECT_EQ(Texts(list), c.texts);
  EXPECT_EQ(list.SelectedValue().value_or(-1), c.selectedValue);
}

// Extension channels lie 4 below and 4 above the chosen channel, kept only when the country offers
// them. So channel 3 has only 7, Australia's channel 11 only 7, and channel 8 in the United States
// only 4, since 12 is missing. Value 0 is the lower side and 1 the upper. A stored side that is
// not offered, such as 2, picks the first entry. The list is disabled and empty for the Auto
// channel, 20MHz, or mode 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionChannels,
    ::testing::Values(ExtensionCase{"ChannelThreeAboveOnly", "AU", 4, 1, 3, 0, true, {"7"}, 1},
                      ExtensionCase{"ChannelSixBothSides", "AU", 4, 1, 6, 2, true, {"2", "10"}, 0},
                      ExtensionCase{"ChannelSixAboveKept", "AU", 4, 1, 6, 1, true, {"2", "10"}, 1},
                      ExtensionCase{"ChannelNineBothSides", "AU", 4, 1, 9, 1, true, {"5", "13"}, 1},
                      ExtensionCase{"ChannelElevenBelowOnly", "AU", 4, 1, 11, 1, true, {"7"}, 0},
                      ExtensionCase{
                          "ElevenChannelsEightBelowOnly", "US", 4, 1, 8, 1, true, {"4"}, 0},
                      ExtensionCase{"AutoChannelDisabled", "AU", 4, 1, 0, 0, false, {}, -1},
                      ExtensionCase{"AutoBandwidthEnabled", "AU", 4, 2, 6, 0, true, {"2", "10"}, 0},
                      ExtensionCase{"TwentyDisabled", "AU", 4, 0, 6, 0, false, {}, -1},
                      ExtensionCase{"ElevenBgDisabled", "AU", 0, 1, 6, 0, false, {}, -1}),
    RowName<ExtensionCase>);

// On 5 GHz the extension list is empty and disabled.
TEST(ExtensionChannels, FiveGHzHasNone) {
  const ChoiceList channels = ChannelList(Row("CN"), Band::k5GHz, 1, 1, 36);
  const ChoiceList list = ExtensionChannelList(Band::k5GHz, 4, 1, channels, 0);
  EXPECT_FALSE(list.enabled);
  EXPECT_TRUE(list.entries.empty());
}

// Builds a 2.4 GHz access-point record in Australia with mode 4, bandwidth value 1 (40MHz),
// channel 6 and upper side 1; other fields stay zero.
ap_info_stu TwoFourDevice() {
  ap_info_stu device{};
  device.ap_type = 1;
  device.rf_type = 0;
  device.country_code = 44;  // AU
  device.network_mode = 4;
  device.bandwidth = 1;
  device.channel = 6;
  device.expand_channel = 1;
  return device;
}

// Each list selects the value stored in the record. The country list has one entry per row, with
// the row index as its value.
TEST(RadioChoices, InitialListsFollowTheRecord) {
  const RadioChoices choices = InitialRadioChoices(TwoFourDevice());
  EXPECT_EQ(choices.countries.entries.size(), std::size_t(kCountryRowCount));
  EXPECT_EQ(choices.countries.SelectedValue(), Row("AU"));
  EXPECT_EQ(choices.wirelessModes.SelectedValue(), 4);
  EXPECT_EQ(choices.bandwidths.SelectedValue(), 1);
  EXPECT_EQ(choices.channels.SelectedValue(), 6);
  EXPECT_EQ(choices.extensionChannels.SelectedValue(), 1);
}

// A country code the table lacks is kept by an entry of its own, with Auto
// and the device's channel to choose from and the device's side of its pair;
// another country offers its own channels.
TEST(RadioChoices, ACountryTheTableLacksIsKeptWithTheDevicesChannel) {
  ap_info_stu device = TwoFourDevice();
  device.country_code = 7;  // NL: no row
  RadioChoices kept = InitialRadioChoices(device);
  EXPECT_EQ(kept.countries.entries.size(), std::size_t(kCountryRowCount + 1));
  EXPECT_EQ(kept.countries.entries[0].text, "NL");
  EXPECT_EQ(kept.countries.SelectedValue(), kKeptCountry);
  EXPECT_EQ(kept.channels.Values(), (std::vector<int>{0, 6}));
  EXPECT_EQ(kept.channels.SelectedValue(), 6);
  EXPECT_EQ(kept.extensionChannels.SelectedValue(), kExtensionAbove);

  // After 20MHz is chosen the kept channel 6 stays selected, and the extension list turns off as
  // it does for 20MHz.
  const RadioContext context = RadioContextOf(device);
  kept.bandwidths.selected = kept.bandwidths.IndexOf(kBandwidth20);
  AfterBandwidthChanged(context, kept);
  EXPECT_EQ(kept.channels.SelectedValue(), 6);
  EXPECT_FALSE(kept.extensionChannels.enabled);

  // Choosing a real row rebuilds the channels from that row: China gives 13 channels plus Auto,
  // and channel 6 is kept.
  kept.countries.selected = kept.countries.IndexOf(Row("CN"));
  AfterCountryChanged(context, kept);
  EXPECT_EQ(kept.channels.entries.size(), 14u);
  EXPECT_EQ(kept.channels.SelectedValue(), 6);
}

TEST(RadioChoices, CountryChangeKeepsAnOfferedChannelAndTakesTheFirstSide) {
  RadioChoices choices = InitialRadioChoices(TwoFourDevice());
  const RadioContext context = RadioContextOf(TwoFourDevice());
  choices.countries.Select(Row("US"), -1);
  AfterCountryChanged(context, choices);
  // The United States offers 11 channels plus Auto. Channel 6 is still offered, so it stays, while
  // the extension side resets to the first entry, value 0, although the record held 1.
  EXPECT_EQ(choices.channels.entries.size(), 12u);
  EXPECT_EQ(choices.channels.SelectedValue(), 6);
  EXPECT_EQ(choices.extensionChannels.SelectedValue(), 0);

  // Channel 11 has no upper partner in the United States list, so only 7 remains.
  choices.channels.Select(11, -1);
  AfterChannelChanged(context, choices);
  EXPECT_EQ(Texts(choices.extensionChannels), Texts_t{"7"});

  // A 5 GHz channel the new country lacks falls back to Auto.
  ap_info_stu five = TwoFourDevice();
  five.rf_type = 1;
  five.network_mode = 1;
  five.bandwidth = 0;
  five.channel = 36;
  RadioChoices fiveChoices = InitialRadioChoices(five);
  fiveChoices.countries.Select(Row("AE"), -1);
  AfterCountryChanged(RadioContextOf(five), fiveChoices);
  EXPECT_EQ(fiveChoices.channels.SelectedValue(), 0);
}

TEST(RadioChoices, ModeChangeRebuildsBandwidthsAndChannelsForTheNewBandwidth) {
  ap_info_stu kt1000{};
  kt1000.ap_type = 10;
  kt1000.rf_type = 1;
  kt1000.country_code = 61;  // Test
  kt1000.network_mode = 2;
  kt1000.bandwidth = 3;
  kt1000.channel = 165;  // not an 80 MHz channel: Auto
  RadioChoices choices = InitialRadioChoices(kt1000);
  const RadioContext context = RadioContextOf(kt1000);
  EXPECT_EQ(choices.bandwidths.entries.size(), 8u);
  EXPECT_EQ(choices.channels.SelectedValue(), 0);
  // Choosing 161 by hand sets a channel that must survive the mode change below.
  choices.channels.Select(161, -1);

  choices.wirelessModes.Select(1, -1);  // 11a/n
  AfterWirelessModeChanged(context, choices);
  EXPECT_EQ(Texts(choices.bandwidths), kNarrow);
  EXPECT_EQ(choices.bandwidths.SelectedValue(), 2);  // 80 MHz is gone: Auto
  // The channels are those of the bandwidth now chosen, 165 among them.
  EXPECT_TRUE(choices.channels.Offers(165));
  EXPECT_EQ(choices.channels.SelectedValue(), 161);
}

TEST(RadioChoices, StationAndWispKeepTheirChannelList) {
  // In station, repeater and WISP modes, a bandwidth change leaves the extension list as it was.
  // The access point rebuilds it and turns it off for 20MHz.
  for (const uint8_t workMode : {kWorkModeStation, kWorkModeRepeater, kWorkModeWisp}) {
    ap_info_stu device = TwoFourDevice();
    device.work_mode = workMode;
    RadioChoices choices = InitialRadioChoices(device);
    const ChoiceList before = choices.extensionChannels;
    choices.bandwidths.Select(0, -1);
    AfterBandwidthChanged(RadioContextOf(device), choices);
    EXPECT_EQ(Texts(choices.extensionChannels), Texts(before)) << static_cast<int>(workMode);
  }
  ap_info_stu ap = TwoFourDevice();
  RadioChoices choices = InitialRadioChoices(ap);
  choices.bandwidths.Select(0, -1);
  AfterBandwidthChanged(RadioContextOf(ap), choices);
  EXPECT_FALSE(choices.extensionChannels.enabled);

  // WISP rebuilds the bandwidths on a mode change but not its channels.
  ap.work_mode = kWorkModeWisp;
  choices = InitialRadioChoices(ap);
  choices.wirelessModes.Select(0, -1);
  AfterWirelessModeChanged(RadioContextOf(ap), choices);
  EXPECT_EQ(Texts(choices.bandwidths), Texts_t{"20MHz"});
  EXPECT_TRUE(choices.extensionChannels.enabled);
}

struct LockCase {
  const char* name;
  uint8_t workMode;
  bool radioLocked;
  bool channelLocked;
};

void PrintTo(const LockCase& row, std::ostream* out) { *out << row.name; }

class OperatingModes : public ::testing::TestWithParam<LockCase> {};

// Station and repeater lock both the radio and the channel, and WISP locks only the channel. The
// tab picks the channel exactly when the channel is not locked.
TEST_P(OperatingModes, LockWhatTheModeTakesFromElsewhere) {
  const OperatingModeLocks locks = LocksFor(GetParam().workMode);
  EXPECT_EQ(locks.radioLocked, GetParam().radioLocked);
  EXPECT_EQ(locks.channelLocked, GetParam().channelLocked);
  EXPECT_EQ(TabPicksChannel(GetParam().workMode), !GetParam().channelLocked);
}

INSTANTIATE_TEST_SUITE_P(Table, OperatingModes,
                         ::testing::Values(LockCase{"AccessPoint", 0, false, false},
                                           LockCase{"Bridge", 1, false, false},
                                           LockCase{"Station", 2, true, true},
                                           LockCase{"UniversalRepeater", 3, true, true},
                                           LockCase{"Wisp", 6, false, true}),
                         RowName<LockCase>);

struct SecurityCase {
  const char* name;
  std::optional<int> mode;
  bool preSharedKey;
  bool tkipAndAes;
  bool wep;
  bool radius;
};

void PrintTo(const SecurityCase& row, std::ostream* out) { *out << row.name; }

class SecurityModes : public ::testing::TestWithParam<SecurityCase> {};

// Pre-shared key fields go with modes 2 to 4, and TKIP/AES only with 3 and 4. The WEP form goes
// with mode 1 and the RADIUS form with 5 and 6; with no mode selected, none of these show.
TEST_P(SecurityModes, ShowTheirControls) {
  const SecurityControls controls = SecurityControlsFor(GetParam().mode);
  EXPECT_EQ(controls.preSharedKey, GetParam().preSharedKey);
  EXPECT_EQ(controls.tkipAndAes, GetParam().tkipAndAes);
  EXPECT_EQ(controls.wepForm, GetParam().wep);
  EXPECT_EQ(controls.radiusForm, GetParam().radius);
}

INSTANTIATE_TEST_SUITE_P(Table, SecurityModes,
                         ::testing::Values(SecurityCase{"None", 0, false, false, false, false},
                                           SecurityCase{"Wep", 1, false, false, true, false},
                                           SecurityCase{"WpaPsk", 2, true, false, false, false},
                                           SecurityCase{"Wpa2Psk", 3, true, true, false, false},
                                           SecurityCase{"Mixed", 4, true, true, false, false},
                                           SecurityCase{"Wpa", 5, false, false, false, true},
                                           SecurityCase{"Wpa2", 6, false, false, false, true},
                                           SecurityCase{"NoneSelected", std::nullopt, false, false,
                                                        false, false}),
                         RowName<SecurityCase>);

// Mode 2 turns the combined TKIP/AES cipher into AES and leaves a single cipher alone, while mode
// 3 keeps the combined one.
TEST(SecurityModes, WpaPskTurnsTkipAndAesIntoAes) {
  EXPECT_EQ(CipherForMode(2, kCipherTkipAes), kCipherAes);
  EXPECT_EQ(CipherForMode(2, kCipherTkip), kCipherTkip);
  EXPECT_EQ(CipherForMode(3, kCipherTkipAes), kCipherTkipAes);
}

// Unknown values select nothing (-1). WEP default key numbers 1 to 4 sit at positions 0 to 3, so 3
// selects position 2 and 0 selects nothing.
TEST(SubFormLists, ValuesAndUnknownValues) {
  EXPECT_EQ(SecurityModeList(4).SelectedValue(), 4);
  EXPECT_EQ(SecurityModeList(7).selected, -1);
  EXPECT_EQ(WepDefaultKeyList(3).selected, 2);
  EXPECT_EQ(WepDefaultKeyList(0).selected, -1);
  EXPECT_EQ(Texts(RadiusCipherList(2)), (Texts_t{"AES", "TKIP", "AES/TKIP"}));
  EXPECT_EQ(WepKeyFormatList(1).SelectedValue(), 1);
  EXPECT_EQ(WepAuthList(1).SelectedValue(), 1);
}

}  // namespace
