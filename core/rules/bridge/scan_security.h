#pragma once
// The security an access point reports in a site survey (the scan entry's
// secure_mode code): the text the survey lists it with, and the station
// settings that join it. The codes are not the Device record's security
// modes: the survey names the cipher as well.
//
// The bridge wizard offers only None and the three pre-shared key modes, so
// an access point using WEP, and one whose code no row of the table knows
// (RADIUS among them), cannot be joined from the wizard or devicectl.
//
// Static data and pure functions; any thread.

#include <cstdint>
#include <optional>

struct ScanSecurity {
  // English, and the language key: "WPA2-PSK/TKIP&AES".
  const char* text;
  // The station's security mode (0 None, 2 to 4 the pre-shared key modes)
  // that joins the access point; none when it cannot be joined.
  std::optional<int> secureMode;
  // The cipher button for that mode (kCipherAes, kCipherTkip, kCipherTkipAes),
  // as the access point reports it; -1 for None.
  int cipher;
};

inline constexpr uint8_t kScanSecurityWep = 1;

ScanSecurity ScanSecurityOf(uint8_t code);
