#pragma once
// What a devicectl search found once it has ended: every stored device, in
// the store's order (by address), then the devices that only announced
// themselves so far. A command that lists the segment reads them here.
//
// Main thread only, after the search.

#include <vector>

#include "model/ap_info_stu.h"
#include "util/status.h"

class CDevicectlResources;

Result<std::vector<ap_info_stu>> FoundDevices(CDevicectlResources& resources);
