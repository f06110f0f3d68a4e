/*
 * Builds a Device record from a report datagram, then hands the fields the online list tracks to
 * COnlineList::AcceptReport. Only an accepted report yields the record to store, with whether it
 * ended an awaited return.
 */
#include "protocol/report_handler.h"

#include <cstring>

#include "model/device_text.h"
#include "model/record_text.h"
#include "model/text_area.h"
#include "protocol/record_fields.h"

ap_info_stu BuildDeviceRecord(const DatagramHeader& header, std::span<const uint8_t> payload) {
  // Value-initialized, so every field the payload does not reach stays zero.
  ap_info_stu device{};
  SetTerminatedText(device.mac, HeaderMacText(header));
  device.ap_type = header.model;
  device.ap_status = 0;
  auto* bytes = reinterpret_cast<uint8_t*>(&device);
  const std::size_t length = std::min(payload.size(), kReportPayloadMax);
  // A payload shorter than kReportPayloadMax fills only the start of that region; an empty one
  // copies nothing.
  if (length > 0) std::memcpy(bytes + kReportPayloadOffset, payload.data(), length);
  ConvertTextArea(reinterpret_cast<uint8_t*>(device.ap_name));
  ConvertTextArea(reinterpret_cast<uint8_t*>(device.ssid));
  ConvertTextArea(reinterpret_cast<uint8_t*>(device.bridge_ssid));
  return device;
}

std::optional<ReportedDevice> HandleReport(COnlineList& online, const QueueRecord& record,
                                           bool keepsStatus) {
  const DatagramHeader header = DecodeHeader(record.datagram);
  const ap_info_stu device =
      BuildDeviceRecord(header, PayloadOf(record, header, kReportPayloadMax));

  ReportFields report;
  // device.mac holds the terminated text set in BuildDeviceRecord and is read up to its NUL.
  report.mac = device.mac;
  report.ip = IpText(device.ip);
  report.model = header.model;
  report.up_time = device.up_time;
  std::memcpy(report.version.data(), device.version, sizeof device.version);
  // The version's length goes into the TextArea slot at index kTextAreaSize.
  report.version[kTextAreaSize] = device.version_len;
  report.bridge_transparent = device.bridge_transparent;
  report.tdmaEn = device.tdmaEn;
  const ReportOutcome outcome = online.AcceptReport(report, keepsStatus);
  // A rejected report leaves nothing to store.
  if (!outcome.accepted) return std::nullopt;
  return ReportedDevice{device, outcome.returned};
}
