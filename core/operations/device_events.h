#pragma once
// What happened on the segment between two views of the devices, as the
// events a monitor acts on: a device found, a device lost (it went silent and
// was aged out), a device whose watched fields changed, each with its old and
// new text, and a device that restarted (its up time went back).
//
// Pure functions; any thread.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/ap_info_stu.h"

// The devices as one read of the store shows them, by MAC text.
using DeviceView = std::map<std::string, ap_info_stu>;

enum class DeviceEventKind { kFound, kLost, kChanged, kRestarted };

// One watched field old -> new; named apart from configure's FieldChange,
// since both live in devicectl.
struct WatchedChange {
  std::string field;  // the name of a WatchedFields() entry
  std::string before;
  std::string after;

  bool operator==(const WatchedChange&) const = default;
};

struct DeviceEvent {
  DeviceEventKind kind = DeviceEventKind::kFound;
  std::string mac;
  // As the later view holds it; for a lost device, as it was last seen.
  ap_info_stu device{};
  // kChanged: every watched field that changed, in the order of
  // WatchedFields(). kRestarted: the up time in seconds before and after.
  std::vector<WatchedChange> changes;
};

// A field whose change is an event, with its text as the events show it.
// The switches read "On", "Off", or "N/A" for a device without the switch.
struct WatchedField {
  std::string_view name;
  std::string (*text)(const ap_info_stu& device);
};
std::span<const WatchedField> WatchedFields();

// "found", "lost", "changed", "restarted".
std::string_view EventKindText(DeviceEventKind kind);

// The events from `before` to `after`, device by device in MAC order; a
// device that restarted and also changed gives kRestarted, then kChanged.
std::vector<DeviceEvent> DiffDeviceViews(const DeviceView& before, const DeviceView& after);
