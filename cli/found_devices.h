#pragma once
// What a devicectl search found once it has ended: every stored device, in
// the store's order (by address), then the devices that only announced
// themselves so far. A command that lists the segment searches and reads
// them here.
//
// Main thread only.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "model/ap_info_stu.h"
#include "util/status.h"

class CDevicectlResources;

Result<std::vector<ap_info_stu>> FoundDevices(CDevicectlResources& resources);

// Opens the resources, searches for `limit` (a stop request ends it early)
// and reads what was found; when nothing answered an uninterrupted search,
// says on stderr what may be why. Nothing when a step failed, which it has
// said on stderr.
std::optional<std::vector<ap_info_stu>> SearchSegment(const CommandCall& call,
                                                      std::chrono::seconds limit);

// Sentences of a hint as one line on `err`.
void PrintHint(const std::vector<std::string>& sentences, std::ostream& err);
