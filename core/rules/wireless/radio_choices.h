#pragma once
// The radio lists of the Wireless tab (country, wireless mode, bandwidth,
// channel, extension channel) as one state, built from the device's record
// and rebuilt as the user picks: each reaction takes the choices with the
// user's pick already selected and rebuilds the lists that depend on it.
//
// Pure functions over plain values; any thread.

#include <cstdint>

#include "model/ap_info_stu.h"
#include "rules/wireless/wireless_lists.h"

// What the lists depend on that the user does not change.
struct RadioContext {
  Band band = Band::k2_4GHz;
  uint16_t apType = 0;
  uint8_t workMode = 0;
  // Offered, besides Auto, while a country the table lacks is kept.
  int deviceChannel = 0;
};
RadioContext RadioContextOf(const ap_info_stu& device);

struct RadioChoices {
  ChoiceList countries;
  ChoiceList wirelessModes;
  ChoiceList bandwidths;
  ChoiceList channels;
  ChoiceList extensionChannels;
};

// A country code the table lacks is kept (CountryListFor), with Auto and the
// device's channel to choose from.
RadioChoices InitialRadioChoices(const ap_info_stu& device);

// A new country: its channels (keeping the channel when offered) and the
// extension channel, its first entry selected.
void AfterCountryChanged(const RadioContext& context, RadioChoices& choices);
// A new wireless mode: the bandwidths it allows and, except in WISP mode,
// the channels and extension channel for the bandwidth then selected.
void AfterWirelessModeChanged(const RadioContext& context, RadioChoices& choices);
// A new bandwidth: the channels and extension channel, except in Station,
// Universal Repeater and WISP mode, where the channel is not the tab's.
void AfterBandwidthChanged(const RadioContext& context, RadioChoices& choices);
// A new channel: the extension channel.
void AfterChannelChanged(const RadioContext& context, RadioChoices& choices);
