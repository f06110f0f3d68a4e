/*
 * Checks the TFTP packet layer. ParseRequest must sort raw request bytes into a RequestStatus and
 * pull out the opcode, name, mode and options. ParseAck and ParseErrorPacket must read their
 * fields and reject other packets. NegotiateOptions must accept, cap or refuse options against a
 * file size. The option-ack, error and data-header builders must lay out exact bytes. Hand-made
 * packets go through Bytes with explicit lengths so that embedded zero bytes survive.
 */
#include "fileserver/tftp_request.h"

#include <gtest/gtest.h>

#include "fileserver/tftp_packet.h"
#include "tests/fileserver/packet_bytes.h"

namespace {

// label becomes the generated test name through the lambda at the end of the instantiation, so
// each label must be unique and hold only letters, digits or underscores.
struct RequestCase {
  const char* label;
  std::vector<std::byte> packet;
  RequestStatus status;
};

class RequestStatusTest : public ::testing::TestWithParam<RequestCase> {};

// Only the status is compared here; the extracted fields are checked in
// ReadsNameModeAndOptionsInOrder.
TEST_P(RequestStatusTest, Classifies) {
  EXPECT_EQ(ParseRequest(GetParam().packet).status, GetParam().status);
}

// Some rows must be accepted: read, write, a mixed-case mode, and zero bytes after the mode. Each
// other row must be rejected with its own status. A packet cut inside the name, the mode or an
// option name gives kUnterminated, while an option without a value or with an empty name gives
// kMalformedOption.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestStatusTest,
    ::testing::Values(
        RequestCase{"ReadOctet", Request(1, "fw.bin", "octet"), RequestStatus::kOk},
        RequestCase{"WriteIsARequest", Request(2, "fw.bin", "octet"), RequestStatus::kOk},
        RequestCase{"ModeAnyCase", Request(1, "fw.bin", "NetASCII"), RequestStatus::kOk},
        RequestCase{"PaddedWithZeros", Bytes(std::string("\0\1a\0octet\0\0\0\0", 13)),
                    RequestStatus::kOk},
        RequestCase{"Empty", {}, RequestStatus::kTooShort},
        RequestCase{"OneByte", Bytes(std::string("\0", 1)), RequestStatus::kTooShort},
        RequestCase{"Ack", Ack(1), RequestStatus::kNotARequest},
        RequestCase{"UnknownOpcode", Request(99, "a", "octet"), RequestStatus::kNotARequest},
        RequestCase{"NameUnterminated", Bytes(std::string("\0\1abc", 5)),
                    RequestStatus::kUnterminated},
        RequestCase{"ModeUnterminated", Bytes(std::string("\0\1a\0oct", 7)),
                    RequestStatus::kUnterminated},
        RequestCase{"EmptyName", Request(1, "", "octet"), RequestStatus::kEmptyFileName},
        RequestCase{"MailMode", Request(1, "a", "mail"), RequestStatus::kUnknownMode},
        RequestCase{"OptionWithoutValue", Request(1, "a", "octet", {"blksize"}),
                    RequestStatus::kMalformedOption},
        RequestCase{"OptionUnterminated", Bytes(std::string("\0\1a\0octet\0blk", 13)),
                    RequestStatus::kUnterminated},
        RequestCase{"EmptyOptionName", Request(1, "a", "octet", {"", "512"}),
                    RequestStatus::kMalformedOption}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(ParseRequest, ReadsNameModeAndOptionsInOrder) {
  // Option names come back lowercased ("BlkSize" becomes "blksize") and in request order, and the
  // mode "OCTET" still maps to kOctet.
  const ParsedRequest parsed =
      ParseRequest(Request(1, "dir/fw.bin", "OCTET", {"BlkSize", "1468", "tsize", "0"}));
  ASSERT_EQ(parsed.status, RequestStatus::kOk);
  EXPECT_EQ(parsed.request.opcode, TftpOpcode::kReadRequest);
  EXPECT_EQ(parsed.request.fileName, "dir/fw.bin");
  EXPECT_EQ(parsed.request.mode, TftpMode::kOctet);
  ASSERT_EQ(parsed.request.options.size(), 2u);
  EXPECT_EQ(parsed.request.options[0].name, "blksize");
  EXPECT_EQ(parsed.request.options[0].value, "1468");
  EXPECT_EQ(parsed.request.options[1].name, "tsize");
}

TEST(ParseAckAndError, ReadFieldsAndRejectOtherPackets) {
  // 65535 is the largest block number two bytes can hold; a three-byte packet is too short to
  // carry one, and a request is not an ack.
  EXPECT_EQ(ParseAck(Ack(65535)), 65535);
  EXPECT_FALSE(ParseAck(Bytes(std::string("\0\4\0", 3))));
  EXPECT_FALSE(ParseAck(Request(1, "a", "octet")));

  const auto error = ParseErrorPacket(BuildErrorPacket(TftpErrorCode::kOptionRefused, "no"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 8);
  EXPECT_EQ(error->message, "no");
  // The message has no closing zero byte, yet it is still read to the end of the packet.
  const auto unterminated = ParseErrorPacket(Bytes(std::string("\0\5\0\1gone", 8)));
  ASSERT_TRUE(unterminated);
  EXPECT_EQ(unterminated->message, "gone");
}

// Turns name/value pairs into TftpOption entries in the same order, the form that NegotiateOptions
// and BuildOptionAck take.
std::vector<TftpOption> Options(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<TftpOption> out;
  out.reserve(pairs.size());
  for (const auto& [name, value] : pairs) out.push_back({name, value});
  return out;
}

TEST(NegotiateOptions, AcceptsSupportedOptionsWithinTheirRanges) {
  // 123456 is the file size, which the acknowledged tsize echoes in place of the client's 0. The
  // requested 70000 lies above kMaxBlockSize, so it is lowered, and the acknowledgment shows it as
  // 65464.
  const Negotiation n = NegotiateOptions(Options({{"blksize", "70000"},
                                                  {"windowsize", "8"},
                                                  {"timeout", "3"},
                                                  {"tsize", "0"},
                                                  {"multicast", ""},
                                                  {"blksize", "512"}}),
                                         123456);
  ASSERT_FALSE(n.refused);
  EXPECT_EQ(n.options.blockSize, kMaxBlockSize);
  EXPECT_EQ(n.options.windowSize, 8);
  EXPECT_EQ(n.options.timeoutSeconds, 3);
  // Unknown options are left out and the first blksize counts.
  const auto expected =
      Options({{"blksize", "65464"}, {"windowsize", "8"}, {"timeout", "3"}, {"tsize", "123456"}});
  ASSERT_EQ(n.options.acknowledged.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(n.options.acknowledged[i].name, expected[i].name);
    EXPECT_EQ(n.options.acknowledged[i].value, expected[i].value);
  }
}

TEST(NegotiateOptions, CapsTheWindow) {
  EXPECT_EQ(NegotiateOptions(Options({{"windowsize", "500"}}), 1).options.windowSize,
            kMaxWindowSize);
  // Two caps apply. A windowsize of 500 falls to kMaxWindowSize, and with 65464-byte blocks the
  // window is cut further, to the count of whole blocks that fit in kMaxWindowBytes. That smaller
  // count is also the value acknowledged.
  const Negotiation n = NegotiateOptions(Options({{"windowsize", "64"}, {"blksize", "65464"}}), 1);
  EXPECT_EQ(n.options.windowSize, kMaxWindowBytes / 65464);
  EXPECT_EQ(n.options.acknowledged[0].value, std::to_string(kMaxWindowBytes / 65464));
}

TEST(NegotiateOptions, LeavesTsizeOutWhenTheSizeIsNotKnown) {
  // With no known size (nullopt), tsize is dropped rather than refused, so nothing is
  // acknowledged.
  const Negotiation n = NegotiateOptions(Options({{"tsize", "0"}}), std::nullopt);
  EXPECT_FALSE(n.refused);
  EXPECT_TRUE(n.options.acknowledged.empty());
}

TEST(NegotiateOptions, RefusesValuesOutOfRange) {
  // Each row is negotiated alone. A block size of 7, non-numeric or negative text, a zero window,
  // and a timeout of 0 or 256 must each set refused.
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"blksize", "7"},
                                                        {"blksize", "big"},
                                                        {"blksize", "-512"},
                                                        {"windowsize", "0"},
                                                        {"timeout", "0"},
                                                        {"timeout", "256"},
                                                        {"tsize", "x"}}) {
    EXPECT_TRUE(NegotiateOptions(Options({{name, value}}), 10).refused) << name << "=" << value;
  }
}

TEST(TftpPacket, BuildsOptionAckErrorAndDataHeader) {
  // The zero bytes are written as three-digit octal escapes so that the digits after them ("1468",
  // "9") are not read into the escape, and the explicit length keeps every embedded zero.
  EXPECT_EQ(Text(BuildOptionAck(Options({{"blksize", "1468"}, {"tsize", "9"}}))),
            std::string("\0\6blksize\0001468\0tsize\0009\0", 23));
  EXPECT_EQ(Text(BuildErrorPacket(TftpErrorCode::kFileNotFound, "File not found")),
            std::string("\0\5\0\1File not found\0", 19));
  std::byte header[4];
  // The block number follows the two opcode bytes high byte first, so 0x1234 is written as 0x12
  // then 0x34.
  WriteDataHeader(header, 0x1234);
  EXPECT_EQ(Text(header), std::string("\0\3\x12\x34", 4));
}

}  // namespace
