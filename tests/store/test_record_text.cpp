#include "model/record_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/ap_info_stu.h"

namespace {

TEST(RecordText, LengthByteIsCappedAtTheArea) {
  ap_info_stu record{};
  std::memcpy(record.ap_name, "north-mast", 10);
  record.ap_name_len = 10;
  EXPECT_EQ(AreaText(record.ap_name, record.ap_name_len), "north-mast");
  record.ap_name_len = 0;
  EXPECT_EQ(AreaText(record.ap_name, record.ap_name_len), "");
  // A length byte from the wire beyond the area reads the area, no further.
  std::memset(record.ap_name, 'x', sizeof record.ap_name);
  record.ap_name_len = 200;
  EXPECT_EQ(AreaText(record.ap_name, record.ap_name_len), std::string(32, 'x'));
}

TEST(RecordText, ReadingStopsAtAZeroByteAndNeverSplitsACharacter) {
  ap_info_stu record{};
  // A device that counts the padding: the text ends at the first zero byte.
  std::memcpy(record.version, "V2.1", 4);
  record.version_len = 32;
  EXPECT_EQ(AreaText(record.version, record.version_len), "V2.1");
  // A length byte inside the second character keeps the first only.
  std::memcpy(record.ssid, "\xe4\xb8\xad\xe6\x96\x87", 6);
  record.ssid_len = 4;
  EXPECT_EQ(AreaText(record.ssid, record.ssid_len), "\xe4\xb8\xad");
}

TEST(RecordText, WritingCutsAtACharacterBoundaryAndZeroFills) {
  ap_info_stu record{};
  std::memset(record.ssid, 'y', sizeof record.ssid);
  SetAreaText(record.ssid, record.ssid_len, "ab");
  EXPECT_EQ(record.ssid_len, 2);
  EXPECT_EQ(std::string(record.ssid, sizeof record.ssid),
            std::string("ab") + std::string(30, '\0'));

  // Eleven three-byte characters are 33 bytes: the eleventh does not fit.
  std::string chinese;
  for (int i = 0; i < 11; ++i) chinese += "\xe4\xb8\xad";
  SetAreaText(record.ssid, record.ssid_len, chinese);
  EXPECT_EQ(record.ssid_len, 30);
  EXPECT_EQ(AreaText(record.ssid, record.ssid_len), chinese.substr(0, 30));
}

TEST(RecordText, TerminatedTextStopsAtZeroOrTheAreaEnd) {
  ap_info_stu record{};
  std::memcpy(record.mac, "00:11:22:33:44:55", 17);
  EXPECT_EQ(TerminatedText(record.mac), "00:11:22:33:44:55");
  std::memset(record.mac, 'z', sizeof record.mac);
  EXPECT_EQ(TerminatedText(record.mac), std::string(18, 'z'));
}

TEST(RecordText, SetTerminatedTextKeepsRoomForTheZero) {
  ap_info_stu record{};
  std::memset(record.mac, 'z', sizeof record.mac);
  SetTerminatedText(record.mac, "00:11:22:33:44:55");
  EXPECT_EQ(std::string(record.mac, sizeof record.mac), std::string("00:11:22:33:44:55") + '\0');
  SetTerminatedText(record.mac, std::string(40, 'a'));
  EXPECT_EQ(TerminatedText(record.mac), std::string(17, 'a'));
  EXPECT_EQ(record.mac[17], '\0');
}

}  // namespace
