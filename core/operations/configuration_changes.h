#pragma once
// What one management save changes on a device, field by field: the device's
// stored record against the record the save's messages would leave, each
// field under its ap_info column name with its old and new value in
// devicectl's words. A field can change although nobody asked for it: the
// management dialog's save puts in what its lists offer, and a stored value
// they do not offer (a wireless mode, bandwidth or cipher the dialog lacks, a
// radio that is off) is replaced. Such a field is marked, so that nobody is
// surprised by a save that sends more than was asked.
//
// Texts from the device are quoted but otherwise as the device holds them:
// whoever shows them makes them safe for its screen. Keys are never shown,
// only whether there is one and whether it changes.
//
// Pure functions over plain values (the texts are English); any thread.

#include <set>
#include <string>
#include <vector>

#include "model/ap_info_stu.h"
#include "operations/management_save.h"

struct FieldChange {
  std::string field;  // the ap_info column
  std::string before;
  std::string after;
  // Asked for; otherwise the stored value is not offered.
  bool asked = false;

  bool operator==(const FieldChange&) const = default;
};

// The fields whose value differs, in record order; `askedFields` names by
// their ap_info columns the fields the save was asked to change.
std::vector<FieldChange> ConfigurationChanges(const ap_info_stu& device,
                                              const ManagementConfiguration& configuration,
                                              const std::set<std::string>& askedFields);
