#pragma once
// Shows a list of choices in a combo box: the entries' texts (language keys
// translated, numbers as they are) with their values as item data, the
// list's selection and whether it can be used. The combo keeps no logic of
// its own; the form copies the user's pick back into the list.
//
// User-interface thread only.

#include <optional>

#include "rules/wireless/choice_list.h"

class CTStatic;
class QComboBox;

// Refills the combo without emitting its change signals. It is enabled when
// the list is and the form lets the user edit it.
void ShowChoiceList(QComboBox* combo, const ChoiceList& list, bool editable = true);

// The value of the selected item; none when nothing is selected.
std::optional<int> ChoiceValue(const QComboBox* combo);

// Shows a list that may lack the device's value: it then selects its first
// entry, which the form saves instead, and the note names the device's value;
// otherwise the note is hidden.
void ShowReplacingChoice(QComboBox* combo, CTStatic* note, ChoiceList list, int deviceValue);
