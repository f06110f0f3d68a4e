#include "rules/bridge/scan_security.h"

#include <array>

#include "i18n/text_key.h"
#include "rules/wireless/control_states.h"

namespace {

// Row n is code n.
constexpr std::array<ScanSecurity, 11> kScanSecurities = {{
    {TextKey("None"), kSecurityNone, -1},
    {TextKey("WEP"), std::nullopt, -1},
    {TextKey("WPA-PSK/AES"), kSecurityWpaPsk, kCipherAes},
    {TextKey("WPA-PSK/TKIP"), kSecurityWpaPsk, kCipherTkip},
    {TextKey("WPA2-PSK/AES"), kSecurityWpa2Psk, kCipherAes},
    {TextKey("WPA2-PSK/TKIP"), kSecurityWpa2Psk, kCipherTkip},
    {TextKey("WPA2-PSK/TKIP&AES"), kSecurityWpa2Psk, kCipherTkipAes},
    {TextKey("WPA/WPA2-PSK/AES"), kSecurityMixedPsk, kCipherAes},
    {TextKey("WPA/WPA2-PSK/TKIP"), kSecurityMixedPsk, kCipherTkip},
    {TextKey("WPA/WPA2-PSK/TKIP&AES"), kSecurityMixedPsk, kCipherTkipAes},
    // WPA-PSK has no TKIP&AES: the station joins with AES.
    {TextKey("WPA-PSK/TKIP&AES"), kSecurityWpaPsk, kCipherTkipAes},
}};

// A code the table does not know: enterprise (RADIUS) security, or a newer
// firmware's. Listed as what it is, never as a mode the wizard would pick.
constexpr ScanSecurity kUnknownSecurity{TextKey("Unknown security"), std::nullopt, -1};

}  // namespace

ScanSecurity ScanSecurityOf(uint8_t code) {
  return code < kScanSecurities.size() ? kScanSecurities[code] : kUnknownSecurity;
}
