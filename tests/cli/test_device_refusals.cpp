#include "cli/device_refusals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RefusalCase {
  const char* name;
  uint16_t model;
  uint8_t workMode;
  DeviceSwitch which;
  const char* note;  // empty: the switch is sent
};
void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class MissingSwitch : public ::testing::TestWithParam<RefusalCase> {};

// Exactly the devices whose switch column reads "N/A" are refused, each with
// what it lacks.
TEST_P(MissingSwitch, RefusesWhatTheColumnShowsAsNotApplicable) {
  ap_info_stu device{};
  device.ap_type = GetParam().model;
  device.work_mode = GetParam().workMode;
  EXPECT_EQ(MissingSwitchNote(device, GetParam().which), GetParam().note);
}

constexpr auto kBridge = DeviceSwitch::kTransparentBridge;
constexpr auto kRvSync = DeviceSwitch::kRvSync;

INSTANTIATE_TEST_SUITE_P(
    Table, MissingSwitch,
    ::testing::Values(RefusalCase{"BridgeOnAnAccessPoint", 2, 1, kBridge, ""},
                      RefusalCase{"BridgeOnAStation", 266, 2, kBridge, ""},
                      RefusalCase{"BridgeOnAStrictModel", 4, 1, kBridge,
                                  "model KT400 has no transparent bridge switch, nothing sent"},
                      RefusalCase{"BridgeInRepeaterMode", 2, 4, kBridge,
                                  "no transparent bridge switch in Repeater mode, nothing sent"},
                      RefusalCase{"BridgeInRouterMode", 6, 7, kBridge,
                                  "no transparent bridge switch in Router mode, nothing sent"},
                      RefusalCase{"BridgeInWispModeOnAStrictModel", 261, 6, kBridge,
                                  "model LM50 has no transparent bridge switch, nothing sent"},
                      RefusalCase{"RvSyncOnItsModels", 267, 6, kRvSync, ""},
                      RefusalCase{"RvSyncOnAnotherModel", 7, 1, kRvSync,
                                  "model KT700 has no RV-SYNC switch, nothing sent"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
