#pragma once
// What the end of a restart or an upgrade tells the user: how many of the
// devices came through, then one line for each that did not, with its MAC,
// its name and why. In the current language; a page shows the text in a
// message box.
//
// Pure functions over copies; any thread once the language is loaded.

#include <string>
#include <vector>

#include "operations/restart_operation.h"
#include "operations/restart_watch.h"
#include "operations/upgrade_operation.h"
#include "operations/wave_upgrade.h"

// At most this many devices are named; the rest are counted.
inline constexpr std::size_t kMaxNamedDevices = 15;

// "2 of 3 devices came back." and the device that did not, for a reboot or a
// factory reset.
std::string RestartSummaryText(const std::vector<RestartResult>& results);

// "1 of 2 devices were upgraded." and the device that was not, for the
// devices an upgrade run was due to.
std::string UpgradeSummaryText(const UpgradeProgress& progress);

// The same for an upgrade in waves: every device of every wave, those of the
// waves that did not start named as not reached.
std::string WaveUpgradeSummaryText(const WaveUpgradeReport& report);
