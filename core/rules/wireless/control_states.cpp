/*
 * Derives which Wireless controls are usable from plain mode numbers; the security controls build
 * on the two range tests below.
 */
#include "rules/wireless/control_states.h"

OperatingModeLocks LocksFor(uint8_t workMode) {
  OperatingModeLocks locks;
  locks.radioLocked = workMode == kWorkModeStation || workMode == kWorkModeRepeater;
  locks.channelLocked = locks.radioLocked || workMode == kWorkModeWisp;
  return locks;
}

bool TabPicksChannel(uint8_t workMode) { return !LocksFor(workMode).channelLocked; }

bool UsesPreSharedKey(int secureMode) {
  // Modes 2 to 4 (WPA-PSK, WPA2-PSK, mixed) use a key; of these only 3 and 4 enable TKIP&AES.
  return secureMode >= kSecurityWpaPsk && secureMode <= kSecurityMixedPsk;
}

bool UsesRadius(int secureMode) {
  return secureMode == kSecurityWpa || secureMode == kSecurityWpa2;
}

SecurityControls SecurityControlsFor(std::optional<int> secureMode) {
  SecurityControls controls;
  if (!secureMode) return controls;
  controls.preSharedKey = UsesPreSharedKey(*secureMode);
  controls.tkipAndAes = controls.preSharedKey && *secureMode != kSecurityWpaPsk;
  controls.wepForm = *secureMode == kSecurityWep;
  controls.radiusForm = UsesRadius(*secureMode);
  return controls;
}

int CipherForMode(std::optional<int> secureMode, int cipher) {
  // Example: WPA-PSK with TKIP&AES (2) becomes AES (0); any other pair, and no mode at all, keeps
  // the cipher.
  return secureMode == kSecurityWpaPsk && cipher == kCipherTkipAes ? kCipherAes : cipher;
}
