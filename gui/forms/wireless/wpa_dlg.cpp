/*
 * Builds the RADIUS sub-form on five rows of the sub_form_layout grid: cipher list with its note,
 * server address, port, key and key interval. The constructor places and translates the widgets
 * before filling them from the form values. PutValues copies the five fields back, and SetLocked
 * greys the same five inputs.
 */
#include "forms/wireless/wpa_dlg.h"

#include <QComboBox>
#include <QLineEdit>

#include "controls/t_ip_address_ctrl.h"
#include "forms/config_form_dlg.h"
#include "forms/wireless/choice_combo.h"
#include "forms/wireless/sub_form_layout.h"
#include "rules/wireless/wireless_lists.h"
#include "translation/window_translation.h"

using namespace sub_form_layout;

namespace {
constexpr int kKeyLength = 64;
constexpr int kIntervalLength = 5;
// Five rows at the 34-pixel pitch make the form 170 pixels tall.
constexpr int kRows = 5;
constexpr int kAnyLength = 32767;  // the port takes any text
}  // namespace

CWpaDlg::CWpaDlg(const CApplicationApp& app, const WirelessFormValues& initial,
                 const ap_info_stu& device, QWidget* parent)
    : CChildFormDlg(app, QSize(kWidth, kRows * kRowPitch), parent),
      cipher_(AddList(1013, FieldRect(0))),
      server_(new CTIpAddressCtrl(this)),
      port_(AddEdit(1009, kAnyLength, Input::kAnyText, FieldRect(2))),
      key_(AddEdit(1072, kKeyLength, Input::kAnyText, FieldRect(3))),
      keyInterval_(AddEdit(1115, kIntervalLength, Input::kDigits, FieldRect(4))),
      cipherNote_(AddNote(NoteRect(0))) {
  setObjectName(QStringLiteral("CWpaDlg"));
  AddLabel(TextKey("Encryption_Type"), LabelRect(0));
  AddLabel(TextKey("Radius_server_ip"), LabelRect(1));
  AddLabel(TextKey("Radius_port"), LabelRect(2));
  AddLabel(TextKey("Radius_Key"), LabelRect(3));
  AddLabel(TextKey("Radius_Key_time"), LabelRect(4));
  // The address control is created directly rather than through an Add helper, so its name and
  // row-1 geometry are set here.
  server_->setObjectName(ControlName(1111));
  server_->setGeometry(FieldRect(1));

  TranslateWindow(this);
  // An empty form cipher is passed as -1. The device's wpa_auth_type goes along so the note can
  // name it when the list lacks it.
  ShowReplacingChoice(cipher_, cipherNote_, RadiusCipherList(initial.radiusCipher.value_or(-1)),
                      device.wpa_auth_type);
  server_->SetText(QString::fromStdString(initial.radiusServer));
  port_->setText(QString::fromStdString(initial.radiusPort));
  key_->setText(QString::fromStdString(initial.radiusKey));
  keyInterval_->setText(QString::fromStdString(initial.radiusKeyInterval));
}

void CWpaDlg::PutValues(WirelessFormValues& values) const {
  values.radiusCipher = ChoiceValue(cipher_);
  values.radiusServer = server_->Text().toStdString();
  values.radiusPort = port_->text().toStdString();
  values.radiusKey = key_->text().toStdString();
  values.radiusKeyInterval = keyInterval_->text().toStdString();
}

// The cipher note is not in this list, so it stays as shown.
void CWpaDlg::SetLocked(bool locked) {
  for (QWidget* field :
       std::initializer_list<QWidget*>{cipher_, server_, port_, key_, keyInterval_}) {
    field->setEnabled(!locked);
  }
}
