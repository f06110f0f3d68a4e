#pragma once
// What one devicectl configure save changes on a device, field by field
// (ConfigurationChanges), the fields asked for being those devicectl's
// options name, and the texts made safe for a terminal.
//
// Pure functions over plain values (the texts are English); any thread.

#include <set>
#include <string>
#include <vector>

#include "cli/configure_options.h"
#include "model/ap_info_stu.h"
#include "operations/configuration_changes.h"

// The fields whose value differs, in record order. Texts from the device are
// quoted and shown as TerminalText; keys are never shown.
std::vector<FieldChange> ConfigureChanges(const ap_info_stu& device,
                                          const ManagementConfiguration& configuration,
                                          const ConfigureOptions& options);
// The same, the fields asked for named by their ap_info columns (a restore
// asks for the settings its file holds).
std::vector<FieldChange> ConfigureChanges(const ap_info_stu& device,
                                          const ManagementConfiguration& configuration,
                                          const std::set<std::string>& askedFields);

// What a save of `configuration` sends, as the plan's first line says it:
// "sends set_ip, set_name", or with `dryRun` "would send ...; nothing sent
// (--dry-run)".
std::string SendsNote(const ManagementConfiguration& configuration, bool dryRun);

// "field: before -> after", marked "(not asked: stored value not offered)"
// when no option asked for it.
std::string ChangeLine(const FieldChange& change);
