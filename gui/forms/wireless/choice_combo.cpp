/*
 * Helpers that copy a ChoiceList into a QComboBox, with each entry's value as item data, and read
 * the pick back from that data.
 */
#include "forms/wireless/choice_combo.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "forms/child_form_dlg.h"
#include "rules/wireless/device_values.h"
#include "translation/window_translation.h"

void ShowChoiceList(QComboBox* combo, const ChoiceList& list, bool editable) {
  // Blocks the combo's signals so clearing and refilling it does not reach the form's change
  // handlers.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const ChoiceEntry& entry : list.entries) {
    const QString text = QString::fromStdString(entry.text);
    combo->addItem(entry.isKey ? Tr(text) : text, entry.value);
  }
  // A selection of -1 leaves the combo with nothing selected.
  combo->setCurrentIndex(list.selected);
  combo->setEnabled(list.enabled && editable);
}

std::optional<int> ChoiceValue(const QComboBox* combo) {
  if (combo->currentIndex() < 0) return std::nullopt;
  return combo->currentData().toInt();
}

// Takes the list by value, so SelectFirstWhenNone changes only this copy's selection and not the
// caller's list.
void ShowReplacingChoice(QComboBox* combo, CTStatic* note, ChoiceList list, int deviceValue) {
  CChildFormDlg::ShowNote(note, DeviceValueNote(list, deviceValue, ValueName(list, deviceValue),
                                                UnofferedCause::kReplaced));
  SelectFirstWhenNone(list);
  ShowChoiceList(combo, list);
}
