// The bridge rules: the scan security codes and what the security step
// makes of them, the channel an access point can be joined on, the steps'
// checks, the set_bridge payload byte by byte, and the survey list's
// signal pictures and sort keys.

#include <gtest/gtest.h>

#include <cstring>

#include "model/record_text.h"
#include "rules/bridge/bridge_settings.h"
#include "rules/bridge/scan_security.h"
#include "rules/bridge/survey_list.h"
#include "tests/samples/sample_wireless_device.h"

namespace {

constexpr uint8_t kTestCountryCode = 61;
constexpr uint8_t kUnlistedCountryCode = 200;

ScanEntry AccessPoint(uint8_t code, uint8_t channel = 149, const char* ssid = "north-link") {
  ScanEntry entry{};
  const uint8_t mac[6] = {0x06, 0x11, 0x22, 0x33, 0x44, 0x55};
  std::memcpy(entry.mac, mac, 6);
  entry.signal = -61;
  entry.channel = channel;
  entry.secure_mode = code;
  SetAreaText(entry.ssid, entry.ssid_len, ssid);
  return entry;
}

// A 5 GHz device in China at 20 MHz.
ap_info_stu Station(uint8_t country = 0, uint16_t model = 1) {
  ap_info_stu device = SampleWirelessDevice(1, model, 1, 0);
  device.country_code = country;
  return device;
}

struct SecurityCase {
  int code;
  const char* text;
  bool joinable;
  int mode;    // the security list's selection
  int cipher;  // the cipher button
};

class ScanSecurityCodes : public ::testing::TestWithParam<SecurityCase> {};

TEST_P(ScanSecurityCodes, GiveTheirTextModeAndCipher) {
  const SecurityCase& c = GetParam();
  EXPECT_STREQ(ScanSecurityOf(static_cast<uint8_t>(c.code)).text, c.text);
  const BridgeLinkChoices choices =
      BridgeLinkChoicesFor(Station(), AccessPoint(static_cast<uint8_t>(c.code)));
  EXPECT_EQ(choices.joinable, c.joinable);
  EXPECT_EQ(choices.securityModes.SelectedValue(), c.mode);
  EXPECT_EQ(choices.cipher, c.cipher);
  // The list offers None and the pre-shared key modes only.
  EXPECT_EQ(choices.securityModes.Values(), (std::vector<int>{0, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(
    BridgeRules, ScanSecurityCodes,
    ::testing::Values(SecurityCase{0, "None", true, 0, kCipherAes},
                      SecurityCase{1, "WEP", false, 0, kCipherAes},
                      SecurityCase{2, "WPA-PSK/AES", true, 2, kCipherAes},
                      SecurityCase{3, "WPA-PSK/TKIP", true, 2, kCipherTkip},
                      SecurityCase{4, "WPA2-PSK/AES", true, 3, kCipherAes},
                      SecurityCase{5, "WPA2-PSK/TKIP", true, 3, kCipherTkip},
                      SecurityCase{6, "WPA2-PSK/TKIP&AES", true, 3, kCipherTkipAes},
                      SecurityCase{7, "WPA/WPA2-PSK/AES", true, 4, kCipherAes},
                      SecurityCase{8, "WPA/WPA2-PSK/TKIP", true, 4, kCipherTkip},
                      SecurityCase{9, "WPA/WPA2-PSK/TKIP&AES", true, 4, kCipherTkipAes},
                      // WPA-PSK has no TKIP&AES: AES instead.
                      SecurityCase{10, "WPA-PSK/TKIP&AES", true, 2, kCipherAes},
                      // Enterprise and other codes the table does not know.
                      SecurityCase{11, "Unknown security", false, 0, kCipherAes},
                      SecurityCase{255, "Unknown security", false, 0, kCipherAes}));

TEST(BridgeRules, TheAccessPointsChannelWhenOfferedElseAuto) {
  struct {
    uint8_t country;
    uint16_t model;
    uint8_t channel;
    int selected;
  } const cases[] = {{0, 1, 149, 149},
                     {0, 1, 36, 36},
                     // Outside the Test country the DFS channels are not offered.
                     {0, 1, 52, 0},
                     {0, 1, 64, 0},
                     {0, 1, 100, 0},
                     {0, 1, 144, 0},
                     {0, 1, 48, 48},
                     {kTestCountryCode, 1, 100, 100},
                     {kTestCountryCode, 1, 64, 64},
                     // Test on KT1000 leaves out its own channels instead.
                     {kTestCountryCode, 10, 8, 0},
                     {kTestCountryCode, 10, 52, 52},
                     // A channel of the other band.
                     {0, 1, 6, 0},
                     // A country the table lacks: Auto alone.
                     {kUnlistedCountryCode, 1, 149, 0}};
  for (const auto& c : cases) {
    const BridgeLinkChoices choices =
        BridgeLinkChoicesFor(Station(c.country, c.model), AccessPoint(4, c.channel));
    EXPECT_EQ(choices.channels.SelectedValue(), c.selected)
        << "country " << int{c.country} << " model " << c.model << " channel " << int{c.channel};
  }
  const ChoiceList unlisted = BridgeChannelList(Station(kUnlistedCountryCode), 149);
  EXPECT_EQ(unlisted.Values(), (std::vector<int>{0}));

  // 2.4 GHz takes list 1; the SSID is the access point's.
  ap_info_stu device = SampleWirelessDevice(0, 1, 4, 0);
  const BridgeLinkChoices choices = BridgeLinkChoicesFor(device, AccessPoint(6, 11, "屋顶-link"));
  EXPECT_EQ(choices.channels.SelectedValue(), 11);
  EXPECT_EQ(choices.ssid, "屋顶-link");
  const BridgeLinkValues values = SelectedLinkValues(choices);
  EXPECT_EQ(values.channel, 11);
  EXPECT_EQ(values.secureMode, 3);
  EXPECT_EQ(values.cipher, kCipherTkipAes);
  EXPECT_EQ(values.key, "");

  // A WEP access point's channel is not taken either.
  EXPECT_EQ(BridgeLinkChoicesFor(Station(), AccessPoint(1, 149)).channels.SelectedValue(), 0);
}

TEST(BridgeRules, ModeSwitchAndUnjoinableMessage) {
  EXPECT_TRUE(ModeSwitchAllowsBridge(0));
  EXPECT_TRUE(ModeSwitchAllowsBridge(2));
  EXPECT_FALSE(ModeSwitchAllowsBridge(1));
  EXPECT_FALSE(ModeSwitchAllowsBridge(3));
  const std::string wep = UnjoinableMessage(1);
  EXPECT_TRUE(wep.starts_with("This access point uses WEP security, which cannot be joined here."))
      << wep;
  EXPECT_NE(wep.find("WPA2-PSK"), std::string::npos);
  EXPECT_NE(UnjoinableMessage(12).find("uses Unknown security"), std::string::npos);
}

TEST(BridgeRules, LinkChecksSsidFirstThenThePreSharedKey) {
  BridgeLinkValues link;
  link.ssid = std::string(11 * 3, 'x');  // 33 bytes
  link.secureMode = 3;
  CheckResult check = CheckBridgeLink(link, 1);
  EXPECT_FALSE(check.passed);
  EXPECT_EQ(check.focus, FormField::kSsid);
  EXPECT_EQ(check.messageKey,
            "SSID maximum allowed 32 bytes, only support combination of Chinese, ASCII characters");
  link.ssid = "十个中文字符的名字啊ab";  // 10 Chinese characters and two letters: 32 bytes
  check = CheckBridgeLink(link, 1);
  EXPECT_EQ(check.messageKey,
            "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!");
  link.key = "12345678";
  EXPECT_TRUE(CheckBridgeLink(link, 1).passed);
  // None needs no key; a blank in the SSID fails the strict models only.
  link.key.clear();
  link.secureMode = 0;
  link.ssid = "north link";
  EXPECT_TRUE(CheckBridgeLink(link, 1).passed);
  EXPECT_FALSE(CheckBridgeLink(link, 4).passed);
  link.ssid.clear();
  EXPECT_EQ(CheckBridgeLink(link, 1).messageKey, "The ssid can not be empty!");
}

TEST(BridgeRules, IpChecksSettingsThenAnAddressInUse) {
  const IpBytes current = ParseIpText("10.77.1.5");
  const std::vector<std::string> stored = {"10.77.1.5", "10.77.1.6"};
  const auto check = [&](std::u16string_view ip, std::u16string_view gateway) {
    return CheckBridgeIp({ip, u"255.255.0.0", gateway, u"", u""}, current, stored);
  };
  EXPECT_TRUE(check(u"10.77.1.5", u"10.77.0.1").passed);  // unchanged: not looked up
  EXPECT_TRUE(check(u"10.77.1.7", u"").passed);
  EXPECT_EQ(check(u"10.77.1.6", u"10.77.0.1").messageKey,
            "The ip address is already in use, please respecify!");
  EXPECT_EQ(check(u"10.77.1.6", u"10.78.0.1").messageKey,
            "Ip address and gateway address is not in the same subnet!");
  EXPECT_EQ(check(u"10.77.1.255", u"").messageKey, "The ip address is invalid!");

  const IpBlock block =
      BridgeIpBlock({u"10.77.1.20", u"255.255.0.0", u"10.77.0.1", u"10.77.0.53", u""});
  EXPECT_EQ(SetIpPayload(block), (CommandPayload{1, 10, 77, 1,  20, 255, 255, 0, 0, 10, 77,
                                                 0, 1,  10, 77, 0,  53,  0,   0, 0, 0,  0}));
}

// A record whose every byte differs from its neighbours, so that a byte
// written at the wrong offset or one not carried shows.
ap_info_stu Patterned() {
  ap_info_stu device;
  auto* bytes = reinterpret_cast<uint8_t*>(&device);
  for (std::size_t i = 0; i < sizeof device; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return device;
}

CommandPayload RecordBytes(const ap_info_stu& device, std::size_t from, std::size_t to) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&device);
  return {bytes + from, bytes + to};
}

BridgeSettings Settings(int mode, int cipher) {
  BridgeSettings settings;
  settings.accessPoint = {0x06, 0x11, 0x22, 0x33, 0x44, 0x55};
  settings.link = {"north-link", 149, mode, cipher, "secret-key-1"};
  settings.ip = BridgeIpBlock({u"10.77.1.20", u"255.255.0.0", u"10.77.0.1", u"10.77.0.53", u""});
  return settings;
}

TEST(BridgeRules, PayloadIsTheBridgeBlockThenTheIpBlock) {
  const ap_info_stu device = Patterned();
  const CommandPayload payload = BridgePayload(device, Settings(3, kCipherTkipAes));
  ASSERT_EQ(payload.size(), 326u);

  CommandPayload expected = {2, 0x06, 0x11, 0x22, 0x33, 0x44, 0x55, 149};
  const std::string ssid = "north-link";
  expected.insert(expected.end(), ssid.begin(), ssid.end());
  expected.resize(8 + 32);
  expected.push_back(static_cast<uint8_t>(ssid.size()));  // 40
  expected.push_back(3);                                  // 41: mode
  expected.push_back(kCipherTkipAes);                     // 42: cipher
  const std::string key = "secret-key-1";
  expected.insert(expected.end(), key.begin(), key.end());
  expected.resize(43 + 64);
  expected.push_back(static_cast<uint8_t>(key.size()));  // 107
  expected.insert(expected.end(), {0, 0, 0, 0});         // 108: key update interval
  // The rest of the link's security (WEP, RADIUS, the byte after) is the
  // device's, to the end of the block at record 755.
  const CommandPayload rest = RecordBytes(device, 452 + 112, 756);
  expected.insert(expected.end(), rest.begin(), rest.end());
  ASSERT_EQ(expected.size(), 304u);
  const CommandPayload ip = {1, 10, 77, 1,  20, 255, 255, 0, 0, 10, 77,
                             0, 1,  10, 77, 0,  53,  0,   0, 0, 0,  0};
  expected.insert(expected.end(), ip.begin(), ip.end());
  EXPECT_EQ(payload, expected);

  // WPA-PSK sends AES for TKIP&AES; None leaves the key fields as they were.
  EXPECT_EQ(BridgePayload(device, Settings(2, kCipherTkipAes))[42], kCipherAes);
  const CommandPayload none = BridgePayload(device, Settings(0, kCipherTkip));
  EXPECT_EQ(none[41], 0);
  EXPECT_EQ(CommandPayload(none.begin() + 42, none.begin() + 304), RecordBytes(device, 494, 756));
}

TEST(BridgeRules, SurveyListPicturesAndSortKeys) {
  const std::pair<int, int> signals[] = {{-20, 5}, {-59, 5}, {-60, 3}, {-74, 3},
                                         {-75, 1}, {-95, 1}, {-128, 1}};
  for (const auto& [dbm, image] : signals) EXPECT_EQ(SignalImage(dbm), image) << dbm;
  EXPECT_EQ(SurveySortKey(kSurveySelect), kScanSortSsid);
  EXPECT_EQ(SurveySortKey(kSurveySsid), kScanSortSsid);
  EXPECT_EQ(SurveySortKey(kSurveyChannel), kScanSortChannel);
  EXPECT_EQ(SurveySortKey(kSurveyMac), kScanSortMac);
  EXPECT_EQ(SurveySortKey(kSurveySecurity), kScanSortSecurity);
  EXPECT_EQ(SurveySortKey(kSurveySignal), kScanSortSignal);
}

}  // namespace
