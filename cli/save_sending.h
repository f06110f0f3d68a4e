#pragma once
// The sending half of devicectl configure and restore: each device's
// management save sent as the dialog sends it, every acknowledgement awaited
// together within the answer time, and one line per message with its
// outcome; a message not acknowledged counts as the device's failure.
//
// Runs on the command's own thread.

#include <span>

#include "cli/command_session.h"
#include "operations/management_save.h"

void SendSaves(CCommandSession& session, std::span<const ManagementConfiguration> configurations);
