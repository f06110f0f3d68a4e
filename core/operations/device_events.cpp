/*
 * Finds the events between two MAC-keyed views of the devices. A merge walk over both ordered maps
 * reports a device only in the earlier view as lost, one only in the later view as found, and for
 * a device in both, a restart when its up time fell and a change listing each watched field whose
 * text differs. The watched fields are a fixed table of names and text functions, and a byte
 * comparison of their sources screens out unchanged devices before any text is formed.
 */
#include "operations/device_events.h"

#include <cstring>
#include <iterator>

#include "model/device_model.h"
#include "model/device_text.h"
#include "model/record_text.h"

namespace {

// A device whose model or mode lacks the switch reads kNotApplicableText whatever its stored flag;
// otherwise any nonzero flag reads "On".
std::string SwitchText(bool applicable, int on) {
  if (!applicable) return kNotApplicableText;
  return on != 0 ? "On" : "Off";
}

// Entry order is the order of changes inside a kChanged event; a new entry must read only fields
// that SameWatchedBytes compares, or ChangedFields' early return would hide its changes.
const WatchedField kWatchedFields[] = {
    {"name", [](const ap_info_stu& d) { return AreaText(d.ap_name, d.ap_name_len); }},
    {"ip", [](const ap_info_stu& d) { return IpText(d.ip); }},
    {"version", [](const ap_info_stu& d) { return AreaText(d.version, d.version_len); }},
    {"mode", [](const ap_info_stu& d) { return WorkModeText(d.work_mode); }},
    {"channel", [](const ap_info_stu& d) { return ChannelText(d.channel); }},
    {"ssid", [](const ap_info_stu& d) { return AreaText(d.ssid, d.ssid_len); }},
    {"status", [](const ap_info_stu& d) { return StatusText(d.ap_status); }},
    {"transparent_bridge",
     [](const ap_info_stu& d) {
       return SwitchText(CanSetTransparentBridge(d.ap_type, d.work_mode), d.bridge_transparent);
     }},
    {"rv_sync",
     [](const ap_info_stu& d) {
       return SwitchText(DeviceModelOf(d.ap_type).tdmaSwitch, d.tdmaEn);
     }},
};

// The bytes the watched fields' texts come from. Most devices change none of
// them from one view to the next, and comparing bytes spares forming texts.
bool SameWatchedBytes(const ap_info_stu& a, const ap_info_stu& b) {
  // ap_type is compared because the switch texts depend on it; whole arrays are compared, so a
  // difference past the stored length only costs forming texts that then match.
  return a.ap_type == b.ap_type && a.ap_status == b.ap_status && a.work_mode == b.work_mode &&
         a.channel == b.channel && a.bridge_transparent == b.bridge_transparent &&
         a.tdmaEn == b.tdmaEn && std::memcmp(a.ip, b.ip, sizeof a.ip) == 0 &&
         a.ap_name_len == b.ap_name_len &&
         std::memcmp(a.ap_name, b.ap_name, sizeof a.ap_name) == 0 &&
         a.version_len == b.version_len &&
         std::memcmp(a.version, b.version, sizeof a.version) == 0 && a.ssid_len == b.ssid_len &&
         std::memcmp(a.ssid, b.ssid, sizeof a.ssid) == 0;
}

std::vector<WatchedChange> ChangedFields(const ap_info_stu& before, const ap_info_stu& after) {
  std::vector<WatchedChange> changes;
  // Matching bytes give no change without forming any text.
  if (SameWatchedBytes(before, after)) return changes;
  for (const WatchedField& field : kWatchedFields) {
    // Both texts are formed and only differing ones are kept, so a byte difference that leaves the
    // text alone gives no event.
    std::string old = field.text(before), now = field.text(after);
    if (old != now) changes.push_back({std::string(field.name), std::move(old), std::move(now)});
  }
  return changes;
}

}  // namespace

std::span<const WatchedField> WatchedFields() { return kWatchedFields; }

std::string_view EventKindText(DeviceEventKind kind) {
  switch (kind) {
    case DeviceEventKind::kFound:
      return "found";
    case DeviceEventKind::kLost:
      return "lost";
    case DeviceEventKind::kChanged:
      return "changed";
    case DeviceEventKind::kRestarted:
      return "restarted";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::vector<DeviceEvent> DiffDeviceViews(const DeviceView& before, const DeviceView& after) {
  std::vector<DeviceEvent> events;
  auto old = before.begin();
  auto now = after.begin();
  // Both views are ordered by MAC: one merge walk sees every device once.
  while (old != before.end() || now != after.end()) {
    // Example: before {A, C}, after {B, C}: A < B gives A lost; then B < C gives B found; C is in
    // both and is compared.
    if (now == after.end() || (old != before.end() && old->first < now->first)) {
      events.push_back({DeviceEventKind::kLost, old->first, old->second, {}});
      ++old;
      continue;
    }
    if (old == before.end() || now->first < old->first) {
      events.push_back({DeviceEventKind::kFound, now->first, now->second, {}});
      ++now;
      continue;
    }
    const ap_info_stu& was = old->second;
    const ap_info_stu& is = now->second;
    // Checked apart from the field changes and pushed first; an equal up time is no restart.
    if (is.up_time < was.up_time) {
      events.push_back({DeviceEventKind::kRestarted,
                        now->first,
                        is,
                        {{"up_time", std::to_string(was.up_time), std::to_string(is.up_time)}}});
    }
    if (std::vector<WatchedChange> changes = ChangedFields(was, is); !changes.empty()) {
      events.push_back({DeviceEventKind::kChanged, now->first, is, std::move(changes)});
    }
    ++old;
    ++now;
  }
  return events;
}
