#pragma once
// The end of devicectl upgrade: a table of every device of the run (MAC,
// name, firmware version before and after, result, seconds) or, with
// --json, a JSON array of the same, one object a line.

#include <ostream>
#include <string>
#include <vector>

#include "operations/wave_upgrade.h"

// The result as the table shows it: "Upgrade success", "Upgrade fail",
// "not reached", ...; a device whose time ran out shows the status it was
// left in ("ended as Upgrading").
std::string WaveResultText(const WaveDeviceOutcome& device);
// The result as JSON gives it: "upgraded", "not_back", "failed", "no_end",
// "not_sent", "not_reached".
std::string WaveResultKey(WaveDeviceResult result);

void PrintUpgradeSummary(const std::vector<WaveDeviceOutcome>& devices, std::ostream& out);
void PrintUpgradeSummaryJson(const std::vector<WaveDeviceOutcome>& devices, std::ostream& out);
