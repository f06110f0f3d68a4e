/*
 * Checks the text conversions behind device records: model names to codes and back, status, work
 * mode, security and channel codes to words, up time to a day and clock text, and the N/A rules of
 * the bridge and TDMA switches. It also covers IP and MAC addresses to text, to bytes and to a
 * number that sorts in reading order. Each group pins down both the ordinary values and what comes
 * back for codes or text outside the known range.
 */
#include "model/device_text.h"

#include <gtest/gtest.h>

#include "model/ap_info_stu.h"

// Without a language file every translated text is its English key.
namespace {

// Codes past the table, such as 300, and code 0 fall back to KT100. 257 and 267 give LM names just
// as 1 and 11 give KT ones. ModelCode matches names in any case, and an unknown or empty name
// gives code 1.
TEST(ModelTable, NamesAndCodes) {
  EXPECT_EQ(ModelText(1), "KT100");
  EXPECT_EQ(ModelText(11), "KT1100");
  EXPECT_EQ(ModelText(257), "LM10");
  EXPECT_EQ(ModelText(267), "LM110");
  EXPECT_EQ(ModelText(300), "KT100");
  EXPECT_EQ(ModelText(0), "KT100");
  EXPECT_EQ(ModelCode("LM110"), 267);
  EXPECT_EQ(ModelCode("KT400"), 4);
  EXPECT_EQ(ModelCode("kt100"), 1);
  EXPECT_EQ(ModelCode("LM1"), 1);
  EXPECT_EQ(ModelCode(""), 1);
}

// Every code outside a table gives an empty text, including negative ones and work mode 0. Channel
// 0 reads Auto, and any other channel prints as its number.
TEST(CodeTexts, StatusModeSecurityChannel) {
  EXPECT_EQ(StatusText(0), "Outline");
  EXPECT_EQ(StatusText(1), "Online");
  EXPECT_EQ(StatusText(5), "Reseting");
  EXPECT_EQ(StatusText(9), "Upgrade fail");
  EXPECT_EQ(StatusText(10), "");
  EXPECT_EQ(StatusText(-1), "");
  EXPECT_EQ(WorkModeText(0), "");
  EXPECT_EQ(WorkModeText(1), "AP");
  EXPECT_EQ(WorkModeText(3), "Universal Repeater");
  EXPECT_EQ(WorkModeText(7), "Router");
  EXPECT_EQ(WorkModeText(8), "");
  EXPECT_EQ(SecureModeText(0), "Disable");
  EXPECT_EQ(SecureModeText(4), "WPAWPA2_PSK");
  EXPECT_EQ(SecureModeText(6), "WPA2");
  EXPECT_EQ(SecureModeText(7), "");
  EXPECT_EQ(ChannelText(0), "Auto");
  EXPECT_EQ(ChannelText(149), "149");
}

struct UpTimeCase {
  uint32_t seconds;
  const char* text;
};

class UpTime : public ::testing::TestWithParam<UpTimeCase> {};

// Days appear only from 86400 seconds on, and no field is zero-padded: 93784 is 86400 + 7200 + 180
// + 4, that is 1 day, 2 hours, 3 minutes and 4 seconds.
TEST_P(UpTime, IsUnpadded) { EXPECT_EQ(UpTimeText(GetParam().seconds), GetParam().text); }

// The largest uint32_t shows that nothing overflows: 4294967295 is 49710 days (4294944000 seconds)
// plus 23295 seconds, which is 6:28:15.
INSTANTIATE_TEST_SUITE_P(Texts, UpTime,
                         ::testing::Values(UpTimeCase{0, "0:0:0"}, UpTimeCase{59, "0:0:59"},
                                           UpTimeCase{86399, "23:59:59"},
                                           UpTimeCase{86400, "1 0:0:0"},
                                           UpTimeCase{93784, "1 2:3:4"},
                                           UpTimeCase{4294967295u, "49710 6:28:15"}));

// The first argument is a model code and, for the bridge, the second is a work mode. Outside the
// N/A cases, any nonzero switch value, such as 2 or 255, reads On2, and zero reads Off2.
TEST(SwitchTexts, NotApplicableByModelAndMode) {
  EXPECT_EQ(TransparentBridgeText(261, 1, 1), "N/A");
  EXPECT_EQ(TransparentBridgeText(4, 2, 0), "N/A");
  EXPECT_EQ(TransparentBridgeText(1, 5, 1), "N/A");
  EXPECT_EQ(TransparentBridgeText(1, 4, 1), "N/A");
  EXPECT_EQ(TransparentBridgeText(1, 7, 0), "N/A");
  EXPECT_EQ(TransparentBridgeText(1, 2, 1), "On2");
  EXPECT_EQ(TransparentBridgeText(1, 3, 0), "Off2");
  EXPECT_EQ(TransparentBridgeText(1, 8, 2), "On2");
  EXPECT_EQ(TdmaText(7, 1), "N/A");
  EXPECT_EQ(TdmaText(266, 0), "Off2");
  EXPECT_EQ(TdmaText(6, 255), "On2");
}

// Parsing skips leading blanks and stops at the first field it cannot read, leaving the later
// octets zero. A value above 255 wraps, so 300 becomes 300 - 256 = 44.
TEST(AddressTexts, IpFormsAndScanfRules) {
  const uint8_t ip[4] = {192, 168, 0, 254};
  EXPECT_EQ(IpText(ip), "192.168.0.254");
  EXPECT_EQ(ParseIpText(""), (IpBytes{0, 0, 0, 0}));
  EXPECT_EQ(ParseIpText("10.0.0.2"), (IpBytes{10, 0, 0, 2}));
  EXPECT_EQ(ParseIpText("10.0"), (IpBytes{10, 0, 0, 0}));
  EXPECT_EQ(ParseIpText("300.1.2.3"), (IpBytes{44, 1, 2, 3}));
  EXPECT_EQ(ParseIpText(" 1.2.3.4"), (IpBytes{1, 2, 3, 4}));
  EXPECT_EQ(ParseIpText("a.2.3.4"), (IpBytes{0, 0, 0, 0}));
  EXPECT_EQ(ParseIpText("1..3.4"), (IpBytes{1, 0, 0, 0}));
}

// MacText prints lowercase two-digit hex, and parsing accepts either case. Each field reads at
// most two hex digits, so "123:45" takes 0x12 and then stops at the 3. An unreadable first field
// leaves all six bytes zero.
TEST(AddressTexts, MacFormsAndScanfRules) {
  const uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0xc3, 0xd4, 0xff};
  EXPECT_EQ(MacText(mac), "00:1a:2b:c3:d4:ff");
  EXPECT_EQ(ParseMacText(""), (MacBytes{}));
  EXPECT_EQ(ParseMacText("00:1A:2b:C3:d4:FF"), (MacBytes{0x00, 0x1a, 0x2b, 0xc3, 0xd4, 0xff}));
  EXPECT_EQ(ParseMacText("1:2:3"), (MacBytes{1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(ParseMacText("123:45"), (MacBytes{0x12, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ParseMacText("zz:00:00:00:00:00"), (MacBytes{}));
}

TEST(AddressTexts, IpNumberPutsTheFirstOctetHighest) {
  const uint8_t a[4] = {10, 0, 0, 2};
  EXPECT_EQ(IpNumber(a), 10u * (1u << 24) + 2u);
  const uint8_t top[4] = {255, 255, 255, 255};
  EXPECT_EQ(IpNumber(top), 0xffffffffu);
  // Addresses in the order people read them.
  const uint8_t ordered[][4] = {{9, 255, 255, 255}, {10, 0, 0, 1},     {10, 0, 0, 2},
                                {10, 0, 1, 0},      {192, 168, 0, 10}, {192, 168, 1, 5},
                                {192, 168, 5, 10},  {192, 168, 10, 1}};
  for (std::size_t i = 1; i < std::size(ordered); ++i) {
    EXPECT_LT(IpNumber(ordered[i - 1]), IpNumber(ordered[i]))
        << IpText(ordered[i - 1]) << " before " << IpText(ordered[i]);
  }
}

}  // namespace
