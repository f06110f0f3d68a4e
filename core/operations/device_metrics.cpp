/*
 * Builds the text exposition from the up and down views: each metric gets a HELP and TYPE header
 * and then one line per device, up devices before down ones, each in MAC order. Label values pass
 * through MetricLabelValue. The status counts are tallied while the status lines are written and
 * come last, one line per code.
 */
#include "operations/device_metrics.h"

#include <array>

#include "model/device_text.h"
#include "model/record_text.h"
#include "util/text_encoding.h"

namespace {

// The stored status codes, "Outline" to "Upgrade fail".
constexpr int kStatusCount = kStatusUpgradeFail + 1;

// With suffix "s" this gives the count metric's name, the prefix plus "s".
std::string MetricName(std::string_view suffix) {
  return std::string(kMetricPrefix) + std::string(suffix);
}

// Every metric is declared a gauge.
void Header(std::string& text, const std::string& name, std::string_view help) {
  text += "# HELP " + name + " " + std::string(help) + "\n# TYPE " + name + " gauge\n";
}

std::string MacLabel(const std::string& mac) { return "{mac=\"" + MetricLabelValue(mac) + "\"}"; }

std::string InfoLabels(const std::string& mac, const ap_info_stu& device) {
  return "{mac=\"" + MetricLabelValue(mac) + "\",name=\"" +
         MetricLabelValue(AreaText(device.ap_name, device.ap_name_len)) + "\",model=\"" +
         MetricLabelValue(ModelText(device.ap_type)) + "\",ip=\"" +
         MetricLabelValue(IpText(device.ip)) + "\",version=\"" +
         MetricLabelValue(AreaText(device.version, device.version_len)) + "\",mode=\"" +
         MetricLabelValue(WorkModeText(device.work_mode)) + "\"}";
}

}  // namespace

std::string MetricLabelValue(std::string_view text) {
  const std::string valid = DeviceTextToLocal(text, text.size() * 3 + 3);
  std::string escaped;
  escaped.reserve(valid.size());
  // Only these three characters are escaped; for example a"b becomes a\"b and a line feed becomes
  // the two characters \n.
  for (const char c : valid) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '"':
        escaped += "\\\"";
        break;
      case '\n':
        escaped += "\\n";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string DeviceMetricsText(const DeviceView& up, const DeviceView& down) {
  std::string text;
  const std::string upName = MetricName("_up");
  Header(text, upName, "Whether the device answers (1) or went silent and was aged out (0).");
  for (const auto& [mac, device] : up) text += upName + MacLabel(mac) + " 1\n";
  for (const auto& [mac, device] : down) text += upName + MacLabel(mac) + " 0\n";

  const std::string upTimeName = MetricName("_up_time_seconds");
  Header(text, upTimeName, "The up time the device last reported.");
  for (const auto& [mac, device] : up) {
    text += upTimeName + MacLabel(mac) + " " + std::to_string(device.up_time) + "\n";
  }

  const std::string statusName = MetricName("_status");
  std::string statusHelp = "The device's status code:";
  // The help names each code with its text, as " 0 <text>, 1 <text>, …", ending with the code
  // kStatusUpgradeFail.
  for (int code = 0; code < kStatusCount; ++code) {
    statusHelp += (code == 0 ? " " : ", ") + std::to_string(code) + " " + StatusText(code);
  }
  Header(text, statusName, statusHelp + ".");
  std::array<int, kStatusCount> counts{};
  for (const auto& [mac, device] : up) {
    text += statusName + MacLabel(mac) + " " + std::to_string(device.ap_status) + "\n";
    // An up device with a code outside 0 to kStatusUpgradeFail still gets its status line but is
    // counted nowhere.
    if (device.ap_status >= 0 && device.ap_status < kStatusCount) ++counts[device.ap_status];
  }
  for (const auto& [mac, device] : down) {
    // A down device reads kStatusOutline whatever it last stored, and has no up-time line, since
    // that loop covers only up devices.
    text += statusName + MacLabel(mac) + " " + std::to_string(kStatusOutline) + "\n";
    ++counts[kStatusOutline];
  }

  const std::string infoName = MetricName("_info");
  Header(text, infoName,
         "The device's name, model, address, firmware version and operation mode; always 1.");
  for (const auto& [mac, device] : up) text += infoName + InfoLabels(mac, device) + " 1\n";
  for (const auto& [mac, device] : down) text += infoName + InfoLabels(mac, device) + " 1\n";

  const std::string countName = MetricName("s");
  Header(text, countName, "The number of devices in each status; lost devices count as Outline.");
  // Every code gets a line, zero counts included.
  for (int code = 0; code < kStatusCount; ++code) {
    text += countName + "{status=\"" + MetricLabelValue(StatusText(code)) + "\"} " +
            std::to_string(counts[code]) + "\n";
  }
  return text;
}
