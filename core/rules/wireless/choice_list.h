#pragma once
// One list of choices as a form offers it: entries of (text, value), the
// selected entry and whether the list can be used. A widget binds to it
// without logic of its own; the command-line tool asks it whether a value is
// offered. A plain value; any thread.

#include <optional>
#include <string>
#include <vector>

struct ChoiceEntry {
  std::string text;  // a language key when `isKey`, else shown as it stands
  bool isKey = false;
  int value = 0;

  bool operator==(const ChoiceEntry&) const = default;
};

struct ChoiceList {
  std::vector<ChoiceEntry> entries;
  int selected = -1;  // index into `entries`; -1 when nothing is selected
  bool enabled = true;

  // -1 when no entry has the value.
  int IndexOf(int value) const;
  bool Offers(int value) const { return IndexOf(value) >= 0; }
  std::optional<int> SelectedValue() const;
  // Selects the entry with `value`, else the entry at `fallback` (none when
  // the list is shorter or `fallback` is -1).
  void Select(int value, int fallback);
  std::vector<int> Values() const;
};
