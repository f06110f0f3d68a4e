#pragma once
// The lines devicectl watch prints for each event, each starting with its
// time: a line of text for a person, or with --json one JSON object for a
// program. Texts from the devices are made safe for the terminal in the text
// line (cli/terminal_text.h) and kept exact in the JSON.
//
// Pure functions; any thread.

#include <chrono>
#include <string>

#include "operations/device_events.h"

// ISO 8601 local time to the second with the offset from UTC:
// "2026-12-13T14:05:09+01:00".
std::string Iso8601Time(std::chrono::system_clock::time_point time);

// "TIME found MAC ip=... name=..." with every watched field; "TIME lost MAC
// ip=... name=..." as last seen; "TIME changed MAC name: old -> new; ...";
// "TIME restarted MAC up_time: old -> new". A value is quoted when it is
// empty or holds a blank, a quote or an equals sign.
std::string EventTextLine(const DeviceEvent& event, const std::string& time);

// {"time":...,"event":...,"mac":...,"model":..., every watched field,
// "up_time":N}, with "changes":{"FIELD":{"old":...,"new":...},...} for a
// change and "up_time_before":N for a restart.
std::string EventJsonLine(const DeviceEvent& event, const std::string& time);
