#pragma once
// What one devicectl configure save changes on a device, field by field: the
// device's stored record against the record the save's messages would leave,
// each field under its ap_info column name with its old and new value as
// devicectl's options write them. A field can change although no option
// asked for it: the management dialog's save puts in what its lists offer,
// and a stored value they do not offer (a wireless mode, bandwidth or cipher
// the dialog lacks, a radio that is off) is replaced. Such a field is marked,
// so that nobody is surprised by a save that sends more than was asked.
//
// Pure functions over plain values (the texts are English); any thread.

#include <set>
#include <string>
#include <vector>

#include "cli/configure_options.h"
#include "model/ap_info_stu.h"
#include "operations/management_save.h"

struct FieldChange {
  std::string field;  // the ap_info column
  std::string before;
  std::string after;
  // An option asked for it; otherwise the stored value is not offered.
  bool asked = false;

  bool operator==(const FieldChange&) const = default;
};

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
