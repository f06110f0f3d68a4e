/*
 * Holds the fixed table of device models and looks a model up by code or by name. Neither lookup
 * can fail, because a miss returns the table's first entry. Flags left out of an entry keep their
 * false or kNone defaults.
 */
#include "model/device_model.h"

#include <algorithm>

namespace {

// Entry order matters: entry 0 is the fallback for unknown codes and names, and a duplicate code
// or name would resolve to its earliest entry.
constexpr DeviceModel kModels[] = {
    {.code = 1, .name = "KT100"},
    {.code = 2, .name = "KT200"},
    {.code = 3, .name = "KT300"},
    {.code = 4, .name = "KT400", .strictNames = true},
    {.code = 5, .name = "KT500"},
    {.code = 6, .name = "KT600", .tdmaSwitch = true, .narrowBandwidths = true},
    {.code = 7, .name = "KT700"},
    {.code = 8, .name = "KT800", .tdmaSwitch = true, .narrowBandwidths = true},
    {.code = 9, .name = "KT900", .tdmaSwitch = true, .narrowBandwidths = true},
    {.code = 10,
     .name = "KT1000",
     .tdmaSwitch = true,
     .elevenAc = true,
     .vlanLans = VlanLans::kThree},
    {.code = 11,
     .name = "KT1100",
     .tdmaSwitch = true,
     .elevenAc = true,
     .vlanLans = VlanLans::kOne},
    {.code = 257, .name = "LM10"},
    {.code = 258, .name = "LM20"},
    {.code = 259, .name = "LM30"},
    {.code = 260, .name = "LM40"},
    {.code = 261, .name = "LM50", .strictNames = true},
    {.code = 262, .name = "LM60"},
    {.code = 263, .name = "LM70"},
    {.code = 264, .name = "LM80"},
    {.code = 265, .name = "LM90", .tdmaSwitch = true, .narrowBandwidths = true},
    {.code = 266, .name = "LM100", .tdmaSwitch = true, .narrowBandwidths = true},
    {.code = 267, .name = "LM110", .tdmaSwitch = true, .narrowBandwidths = true},
};

// A linear scan that returns a reference into the static table, never null, with kModels[0] when
// nothing matches.
const DeviceModel& FirstWhere(auto matches) {
  const auto* found = std::ranges::find_if(kModels, matches);
  return found != std::end(kModels) ? *found : kModels[0];
}

}  // namespace

std::span<const DeviceModel> DeviceModels() { return kModels; }

const DeviceModel& DeviceModelOf(uint16_t code) {
  return FirstWhere([code](const DeviceModel& model) { return model.code == code; });
}

const DeviceModel& DeviceModelNamed(std::string_view name) {
  // An exact, case-sensitive comparison, so "kt100" misses and falls back to KT100 only through
  // the default.
  return FirstWhere([name](const DeviceModel& model) { return name == model.name; });
}
