/*
 * Holds the five radio lists as one RadioChoices and rebuilds them in dependency order. The
 * country and bandwidth feed the channel list, and the selected mode, bandwidth and channel feed
 * the extension list. Every channel rebuild ends with an extension rebuild, because
 * ExtensionChannelList reads the channel list's selection. A kept country swaps the table's
 * channels for Auto plus the device's channel, and the extension sides then come from a fixed list
 * of 0 to 13.
 */
#include "rules/wireless/radio_choices.h"

#include <string>

#include "rules/wireless/control_states.h"
#include "rules/wireless/device_values.h"

namespace {

int Selected(const ChoiceList& list, int otherwise) {
  return list.SelectedValue().value_or(otherwise);
}

bool KeepsCountry(const RadioChoices& choices) {
  return choices.countries.SelectedValue() == kKeptCountry;
}

// With a kept country the sides of a 40 MHz pair are those of the widest
// 2.4 GHz list, channels 1 to 13.
ChoiceList ChannelsForSides(const RadioChoices& choices) {
  if (!KeepsCountry(choices)) return choices.channels;
  constexpr int kWidestTwoFourChannel = 13;
  ChoiceList widest;
  // Auto and channels 1 to 13 make 14 entries. ExtensionChannelList's room check (size minus 5,
  // here 9) therefore gives channels 10 to 13 only a lower side.
  for (int channel = kAutoChannel; channel <= kWidestTwoFourChannel; ++channel) {
    widest.entries.push_back({std::to_string(channel), false, channel});
  }
  widest.Select(Selected(choices.channels, kAutoChannel), 0);
  return widest;
}

void RebuildExtension(const RadioContext& context, RadioChoices& choices, int expandChannel) {
  choices.extensionChannels = ExtensionChannelList(
      context.band, Selected(choices.wirelessModes, -1), Selected(choices.bandwidths, kBandwidth20),
      ChannelsForSides(choices), expandChannel);
}

void RebuildChannels(const RadioContext& context, RadioChoices& choices, int channel,
                     int expandChannel) {
  choices.channels =
      KeepsCountry(choices)
          ? KeptCountryChannelList(context.deviceChannel, channel)
          : ChannelList(choices.countries.SelectedValue(), context.band,
                        Selected(choices.bandwidths, kBandwidth20), context.apType, channel);
  RebuildExtension(context, choices, expandChannel);
}

// The channel and the side the user picked stay picked while the lists are
// rebuilt, where the new lists offer them.
void KeepPicksAndRebuildChannels(const RadioContext& context, RadioChoices& choices) {
  RebuildChannels(context, choices, Selected(choices.channels, kAutoChannel),
                  Selected(choices.extensionChannels, kNoExtension));
}

}  // namespace

RadioContext RadioContextOf(const ap_info_stu& device) {
  return {BandOf(device.rf_type), device.ap_type, device.work_mode, device.channel};
}

RadioChoices InitialRadioChoices(const ap_info_stu& device) {
  const RadioContext context = RadioContextOf(device);
  RadioChoices choices;
  choices.countries = CountryListFor(device.country_code);
  choices.wirelessModes = WirelessModeList(context.band, context.apType, device.network_mode);
  choices.bandwidths = BandwidthList(context.band, context.apType,
                                     Selected(choices.wirelessModes, -1), device.bandwidth);
  // Channels come last because they depend on the country and on the bandwidth, and the bandwidth
  // depends on the mode selected just above.
  RebuildChannels(context, choices, device.channel, device.expand_channel);
  return choices;
}

void AfterCountryChanged(const RadioContext& context, RadioChoices& choices) {
  // kNoExtension drops the old side, so the new extension list selects its first entry.
  RebuildChannels(context, choices, Selected(choices.channels, kAutoChannel), kNoExtension);
}

void AfterWirelessModeChanged(const RadioContext& context, RadioChoices& choices) {
  choices.bandwidths =
      BandwidthList(context.band, context.apType, Selected(choices.wirelessModes, -1),
                    Selected(choices.bandwidths, kBandwidth20));
  // In WISP mode only the bandwidths are rebuilt; the channel and extension lists stay as they
  // were.
  if (context.workMode == kWorkModeWisp) return;
  KeepPicksAndRebuildChannels(context, choices);
}

void AfterBandwidthChanged(const RadioContext& context, RadioChoices& choices) {
  if (!TabPicksChannel(context.workMode)) return;
  KeepPicksAndRebuildChannels(context, choices);
}

void AfterChannelChanged(const RadioContext& context, RadioChoices& choices) {
  RebuildExtension(context, choices, Selected(choices.extensionChannels, kNoExtension));
}
