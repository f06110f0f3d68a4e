/*
 * Builds the WEP sub-form on the shared sub_form_layout grid: authentication type on row 0,
 * default key on row 1, then one row per key with a text field, a format list beside it and a
 * note. The constructor places and translates the widgets first and only then fills them. Each
 * list is paired with the device's raw value for its note.
 */
#include "forms/wireless/wep_dlg.h"

#include <QComboBox>
#include <QLineEdit>

#include "forms/wireless/choice_combo.h"
#include "forms/wireless/sub_form_layout.h"
#include "rules/wireless/wireless_lists.h"
#include "translation/window_translation.h"

using namespace sub_form_layout;

namespace {
constexpr int kKeyLength = 26;
constexpr int kKeyEditWidth = 120;
// Rows 0 and 1 hold the two lists, so key k sits on row 2 + k and the form is (2 + 4) × 34 = 204
// pixels tall.
constexpr int kFirstKeyRow = 2;

// Indexed by key number, like kFormatIds and kKeyLabels, so each key's edit, format list and label
// come from the same index.
constexpr int kKeyIds[CWepDlg::kKeys] = {1009, 1010, 1011, 1012};
constexpr int kFormatIds[CWepDlg::kKeys] = {1107, 1110, 1112, 1114};
constexpr const char* kKeyLabels[CWepDlg::kKeys] = {TextKey("Key1"), TextKey("Key2"),
                                                    TextKey("Key3"), TextKey("Key4")};
}  // namespace

CWepDlg::CWepDlg(const CApplicationApp& app, const WirelessFormValues& initial,
                 const ap_info_stu& device, QWidget* parent)
    : CChildFormDlg(app, QSize(kWidth, (kFirstKeyRow + kKeys) * kRowPitch), parent),
      authType_(AddList(1013, FieldRect(0))),
      defaultKey_(AddList(1071, FieldRect(1))),
      authNote_(AddNote(NoteRect(0))),
      defaultKeyNote_(AddNote(NoteRect(1))) {
  setObjectName(QStringLiteral("CWepDlg"));
  AddLabel(TextKey("Encryption_Type"), LabelRect(0));
  AddLabel(TextKey("Default_key"), LabelRect(1));
  for (int key = 0; key < kKeys; ++key) {
    const int row = kFirstKeyRow + key;
    AddLabel(kKeyLabels[key], LabelRect(row));
    const QRect field = FieldRect(row);
    keys_[key] = AddEdit(kKeyIds[key], kKeyLength, Input::kAnyText,
                         QRect(field.left(), field.top(), kKeyEditWidth, kRowHeight));
    formats_[key] = AddList(kFormatIds[key], QRect(field.left() + kKeyEditWidth + 5, field.top(),
                                                   field.width() - kKeyEditWidth - 5, kRowHeight));
    formatNotes_[key] = AddNote(NoteRect(row));
  }
  // The lists are filled translated, after the labels.
  TranslateWindow(this);
  // An empty form value is passed as -1. The device's own value goes along so the note can name it
  // when the list does not offer it.
  ShowReplacingChoice(authType_, authNote_, WepAuthList(initial.wepAuth.value_or(-1)),
                      device.wep_auth_type);
  ShowReplacingChoice(defaultKey_, defaultKeyNote_,
                      WepDefaultKeyList(initial.wepKeyIndex.value_or(-1)), device.wep_key_index);
  // Gathered into an array so the loop below can pick each key's device format by index.
  const uint8_t formats[kKeys] = {device.wep_key_type0, device.wep_key_type1, device.wep_key_type2,
                                  device.wep_key_type3};
  for (int key = 0; key < kKeys; ++key) {
    keys_[key]->setText(QString::fromStdString(initial.wepKeys[key].text));
    keys_[key]->setCursorPosition(0);  // a long key shows its beginning
    ShowReplacingChoice(formats_[key], formatNotes_[key],
                        WepKeyFormatList(initial.wepKeys[key].format.value_or(-1)), formats[key]);
  }
}

void CWepDlg::PutValues(WirelessFormValues& values) const {
  values.wepAuth = ChoiceValue(authType_);
  values.wepKeyIndex = ChoiceValue(defaultKey_);
  for (int key = 0; key < kKeys; ++key) {
    values.wepKeys[key] = {keys_[key]->text().toStdString(), ChoiceValue(formats_[key])};
  }
}

// Only the inputs are greyed; the notes are left as they are.
void CWepDlg::SetLocked(bool locked) {
  authType_->setEnabled(!locked);
  defaultKey_->setEnabled(!locked);
  for (int key = 0; key < kKeys; ++key) {
    keys_[key]->setEnabled(!locked);
    formats_[key]->setEnabled(!locked);
  }
}
