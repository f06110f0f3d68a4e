/*
 * Finds entries by value with a linear search and moves the selection; SelectedValue guards
 * against an index outside the entries.
 */
#include "rules/wireless/choice_list.h"

int ChoiceList::IndexOf(int value) const {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].value == value) return static_cast<int>(i);
  }
  return -1;
}

std::optional<int> ChoiceList::SelectedValue() const {
  if (selected < 0 || selected >= static_cast<int>(entries.size())) return std::nullopt;
  return entries[selected].value;
}

// Example: a missing value with fallback 0 selects the first entry; with fallback -1 the selection
// becomes -1.
void ChoiceList::Select(int value, int fallback) {
  selected = IndexOf(value);
  if (selected < 0 && fallback >= 0 && fallback < static_cast<int>(entries.size())) {
    selected = fallback;
  }
}

std::vector<int> ChoiceList::Values() const {
  std::vector<int> values;
  values.reserve(entries.size());
  for (const ChoiceEntry& entry : entries) values.push_back(entry.value);
  return values;
}
