#pragma once
// Which controls of the Wireless tab can be used: the security controls by
// security mode, and the locks of the device's operating mode. Bandwidth and
// power are always editable.
//
// Pure functions; any thread.

#include <cstdint>
#include <optional>

#include "model/device_text.h"

// Station and Universal Repeater take SSID, mode and security from the
// access point they join; WISP keeps its own SSID but not its channel.
struct OperatingModeLocks {
  // SSID, hide box, wireless mode, security list, the pre-shared key
  // controls and every control of both sub-forms.
  bool radioLocked = false;
  // Country, channel and extension channel.
  bool channelLocked = false;
};
OperatingModeLocks LocksFor(uint8_t workMode);

// Whether a new bandwidth rebuilds the channel list: not in Station,
// Universal Repeater and WISP mode.
bool TabPicksChannel(uint8_t workMode);

// Security modes.
inline constexpr int kSecurityNone = 0;
inline constexpr int kSecurityWep = 1;
inline constexpr int kSecurityWpaPsk = 2;
inline constexpr int kSecurityWpa2Psk = 3;
inline constexpr int kSecurityMixedPsk = 4;
inline constexpr int kSecurityWpa = 5;
inline constexpr int kSecurityWpa2 = 6;

// Cipher buttons (wpapsk_auth_type).
inline constexpr int kCipherAes = 0;
inline constexpr int kCipherTkip = 1;
inline constexpr int kCipherTkipAes = 2;

// What a security mode shows; a control not shown is disabled as well.
struct SecurityControls {
  bool preSharedKey = false;  // cipher buttons, key, interval and their labels
  bool tkipAndAes = false;    // the TKIP&AES button enabled (WPA-PSK has none)
  bool wepForm = false;
  bool radiusForm = false;
};
// No mode (an unknown one) shows what None shows.
SecurityControls SecurityControlsFor(std::optional<int> secureMode);

bool UsesPreSharedKey(int secureMode);
bool UsesRadius(int secureMode);

// The cipher once the mode is chosen: WPA-PSK turns TKIP&AES into AES.
int CipherForMode(std::optional<int> secureMode, int cipher);
