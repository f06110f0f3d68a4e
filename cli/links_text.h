#pragma once
// devicectl links as text and as JSON: each access point with the stations
// bridged to it, then the stations whose access point was not found (grouped
// by the MAC and SSID they name it by), then every other device. The table
// escapes what the devices sent as every devicectl table does; the JSON keeps
// the exact text.
//
// Pure functions; any thread.

#include <ostream>
#include <span>

#include "model/ap_info_stu.h"

void PrintLinksTable(std::span<const ap_info_stu> devices, std::ostream& out);
void PrintLinksJson(std::span<const ap_info_stu> devices, std::ostream& out);
