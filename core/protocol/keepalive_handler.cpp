/*
 * Decodes a queued keepalive into the sender's address, the header's MAC, the up time and the
 * version area, hands them to the online list, and turns its verdict into the answer to send back.
 */
#include "protocol/keepalive_handler.h"

#include <cstring>

#include "protocol/record_fields.h"

namespace {
constexpr std::size_t kUpTimeAt = 36;
static_assert(kDatagramHeaderSize + kUpTimeAt + 4 <= kKeepaliveBytesRead);
static_assert(kDatagramHeaderSize + sizeof(TextArea) <= kKeepaliveBytesRead);
}  // namespace

std::optional<KeepaliveAnswer> HandleKeepalive(COnlineList& online, const QueueRecord& record,
                                               CEngineClock::Duration now) {
  const DatagramHeader header = DecodeHeader(record.datagram);
  const uint8_t* payload = record.datagram.data() + kDatagramHeaderSize;
  KeepaliveAnswer answer;
  answer.device = {SenderIpText(record), HeaderMacText(header)};
  // Up time is four little-endian bytes at payload offset 36; bytes 10 27 00 00 give 0x2710, that
  // is 10000.
  answer.up_time = uint32_t{payload[kUpTimeAt]} | (uint32_t{payload[kUpTimeAt + 1]} << 8) |
                   (uint32_t{payload[kUpTimeAt + 2]} << 16) |
                   (uint32_t{payload[kUpTimeAt + 3]} << 24);
  TextArea version{};
  std::memcpy(version.data(), payload, version.size());
  const KeepaliveOutcome outcome =
      online.Keepalive(answer.device.mac, answer.device.ip, answer.up_time, version, now);
  // A sender without an entry gets nothing back.
  if (!outcome.listed) return std::nullopt;
  answer.request_report = outcome.report_wanted;
  return answer;
}
