#pragma once
// The pre-shared key part of a security form (the Wireless tab, the bridge
// wizard's security step): the three cipher buttons AES, TKIP and TKIP&AES in
// one group, and the controls shown with them (key, interval, labels). For
// the pre-shared key modes they are shown, for every other mode hidden and
// disabled. WPA-PSK has no TKIP&AES: that button is disabled, and a TKIP&AES
// choice moves to AES.
//
// The widgets belong to the form they are made on; this keeps pointers to
// them. User-interface thread only.

#include <QRect>
#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QWidget;

class CPreSharedKeyControls {
 public:
  struct ButtonPlace {
    int id;  // the control's dialog identifier
    QRect geometry;
  };

  // Makes the buttons on `form`, in the order AES, TKIP, TKIP&AES (their
  // texts are language keys, for the form's TranslateWindow).
  CPreSharedKeyControls(QWidget* form, const std::array<ButtonPlace, 3>& places);

  // Controls shown and hidden with the buttons.
  void AddControls(std::initializer_list<QWidget*> controls);
  // Shows the controls for the security mode; with `editable` false the
  // shown ones stay disabled.
  void Show(std::optional<int> secureMode, bool editable);

  // kCipherAes, kCipherTkip or kCipherTkipAes; -1 while none is checked.
  int Cipher() const;
  void SetCipher(int cipher);
  QRadioButton* Button(int cipher) const { return buttons_[cipher]; }

 private:
  std::array<QRadioButton*, 3> buttons_{};
  QButtonGroup* group_;
  std::vector<QWidget*> controls_;
};
