/*
 * Makes the three cipher radio buttons on the form in one button group whose ids are the cipher
 * indexes. It keeps them, together with any added controls, in one list that Show shows or hides
 * as a whole. Show asks SecurityControlsFor what the mode allows, then lets CipherForMode replace
 * the checked cipher.
 */
#include "forms/wireless/pre_shared_key_controls.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "controls/greyed_reason.h"
#include "forms/config_form_dlg.h"
#include "rules/wireless/control_states.h"
#include "translation/window_translation.h"

namespace {
constexpr const char* kCipherKeys[] = {TextKey("AES"), TextKey("TKIP"), TextKey("TKIP&&AES")};
}  // namespace

CPreSharedKeyControls::CPreSharedKeyControls(QWidget* form,
                                             const std::array<ButtonPlace, 3>& places)
    : group_(new QButtonGroup(form)) {
  // Keeps the key table and the button array the same size.
  static_assert(std::size(kCipherKeys) == std::tuple_size_v<decltype(buttons_)>);
  for (int cipher = 0; cipher < static_cast<int>(std::size(kCipherKeys)); ++cipher) {
    auto* button = new QRadioButton(TrKey(kCipherKeys[cipher]), form);
    button->setObjectName(ControlName(places[cipher].id));
    button->setGeometry(places[cipher].geometry);
    // The id is the index, so checkedId returns the cipher directly.
    group_->addButton(button, cipher);
    buttons_[cipher] = button;
    controls_.push_back(button);
  }
}

void CPreSharedKeyControls::AddControls(std::initializer_list<QWidget*> controls) {
  controls_.insert(controls_.end(), controls);
}

void CPreSharedKeyControls::Show(std::optional<int> secureMode, bool editable) {
  const SecurityControls shown = SecurityControlsFor(secureMode);
  for (QWidget* control : controls_) {
    control->setVisible(shown.preSharedKey);
    control->setEnabled(shown.preSharedKey && editable);
  }
  // Runs after the loop, which has enabled the TKIP&AES button along with the rest; this decides
  // that button on its own.
  SetEnabledWithReason(buttons_[kCipherTkipAes], shown.tkipAndAes && editable,
                       Tr("WPA-PSK does not offer TKIP&AES"));
  const int cipher = CipherForMode(secureMode, Cipher());
  // A negative answer keeps the checked cipher as it is.
  if (cipher >= 0 && cipher != Cipher()) SetCipher(cipher);
}

int CPreSharedKeyControls::Cipher() const { return group_->checkedId(); }

void CPreSharedKeyControls::SetCipher(int cipher) {
  // An index out of range, including -1, is ignored and unchecks nothing.
  if (cipher >= 0 && cipher < static_cast<int>(buttons_.size())) buttons_[cipher]->setChecked(true);
}
