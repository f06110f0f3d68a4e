/*
 * Builds the link-security step: rows for SSID, channel, security mode, cipher buttons and key,
 * plus a hidden key interval fixed at "0". Prefill gets the chosen access point's SSID, channel
 * and mode lists and cipher from BridgeLinkChoicesFor. It then shows either the fields or, for an
 * unjoinable point, the message in their place. Any change of security mode calls
 * ShowSecurityControls, which lets preSharedKey_ show or hide the cipher and key controls. Next
 * refuses an unjoinable point outright; otherwise it checks Values() through CheckBridgeLink
 * against the device's ap_type.
 */
#include "forms/bridge/bridge_secure_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "controls/t_static.h"
#include "forms/check_message.h"
#include "forms/config_form_dlg.h"
#include "forms/wireless/choice_combo.h"
#include "model/device_text.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

namespace {
constexpr int kRowTop = 48;
constexpr int kRowPitch = 36;
constexpr int kRowHeight = 24;
constexpr int kLabelLeft = 20;
constexpr int kLabelWidth = 150;
constexpr int kFieldLeft = 180;
constexpr int kFieldWidth = 260;

// These are the edits' maximum lengths in characters: 32 for the SSID, 64 for the key and 5 digits
// for the interval.
constexpr int kSsidLength = 32;
constexpr int kKeyLength = 64;
constexpr int kIntervalLength = 5;

enum Row { kSsidRow, kChannelRow, kSecurityRow, kCipherRow, kKeyRow, kIntervalRow };

// Row n's top is 48 + 36n, so the key row (4) sits at 192 and the interval row (5) at 228.
int RowTop(int row) { return kRowTop + row * kRowPitch; }
QRect LabelRect(int row) { return {kLabelLeft, RowTop(row), kLabelWidth, kRowHeight}; }
QRect FieldRect(int row, int width = kFieldWidth) {
  return {kFieldLeft, RowTop(row), width, kRowHeight};
}

// The three cipher buttons share the cipher row. With the offsets and widths given, they span x
// 180 to 240, 244 to 310 and 314 to 424, leaving 4-pixel gaps.
QRect CipherRect(int offset, int width) {
  return {kFieldLeft + offset, RowTop(kCipherRow), width, kRowHeight};
}
}  // namespace

// heading_ starts empty until Prefill fills it. message_ gets id 0, so MakeFormLabel leaves it
// unnamed, and it is named below instead.
CBridgeSecureDlg::CBridgeSecureDlg(const CApplicationApp& app, const ap_info_stu& device,
                                   QSize size, QWidget* parent)
    : CChildFormDlg(app, size, parent),
      device_(device),
      heading_(MakeFormLabel(app, this, 1012, "", QRect(10, 6, size.width() - 20, 26))),
      message_(MakeFormLabel(app, this, 0, "",
                             QRect(kLabelLeft, kRowTop, size.width() - 2 * kLabelLeft, 120))),
      ssid_(AddEdit(1010, kSsidLength, Input::kAnyText, FieldRect(kSsidRow))),
      channel_(AddList(1013, FieldRect(kChannelRow, 120))),
      securityMode_(AddList(1071, FieldRect(kSecurityRow))),
      key_(AddEdit(1054, kKeyLength, Input::kAnyText, FieldRect(kKeyRow))),
      keyInterval_(AddEdit(1072, kIntervalLength, Input::kDigits, FieldRect(kIntervalRow, 80))),
      preSharedKey_(
          this,
          {{{1125, CipherRect(0, 60)}, {1126, CipherRect(64, 66)}, {1127, CipherRect(134, 110)}}}) {
  setObjectName(QStringLiteral("CBridgeSecureDlg"));
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  auto* line = new QLabel(this);
  line->setGeometry(10, 34, size.width() - 20, 2);
  line->setPixmap(QPixmap(app.SkinFile(app.skin.orangeLine)));
  line->setScaledContents(true);
  message_->setObjectName(QStringLiteral("unjoinableMessage"));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->hide();

  // The cipher and key labels and the key go to preSharedKey_ rather than fields_, so their
  // visibility follows the security mode instead of only the joinable state.
  fields_ = {AddLabel(TextKey("BridgeSSID"), LabelRect(kSsidRow)),     ssid_,
             AddLabel(TextKey("Channel"), LabelRect(kChannelRow)),     channel_,
             AddLabel(TextKey("SecureMode"), LabelRect(kSecurityRow)), securityMode_};
  preSharedKey_.AddControls({AddLabel(TextKey("Encryption_Type"), LabelRect(kCipherRow)),
                             AddLabel(TextKey("WirelessKey"), LabelRect(kKeyRow)), key_});
  // The device takes the key update interval the step does not offer: 0.
  CTStatic* intervalLabel = AddLabel(TextKey("Key_time"), LabelRect(kIntervalRow));
  intervalLabel->hide();
  keyInterval_->setText(QStringLiteral("0"));
  keyInterval_->hide();

  TranslateWindow(this);
  // Before any Prefill, the channel list offers the device's channels with auto chosen, the mode
  // list offers None, and AES is preset.
  ShowChoiceList(channel_, BridgeChannelList(device_, kAutoChannel));
  ShowChoiceList(securityMode_, BridgeSecurityModeList(kSecurityNone));
  preSharedKey_.SetCipher(kCipherAes);
  ShowSecurityControls();
  // The signal is connected only after the lists are filled, so their initial changes do not call
  // ShowSecurityControls. The explicit call above covers the first state.
  connect(securityMode_, &QComboBox::currentIndexChanged, this,
          &CBridgeSecureDlg::ShowSecurityControls);
}

void CBridgeSecureDlg::Prefill(const ScanEntry& accessPoint) {
  // joinable_ set here decides both which widgets Prefill shows and whether Next can pass.
  const BridgeLinkChoices choices = BridgeLinkChoicesFor(device_, accessPoint);
  joinable_ = choices.joinable;
  // The heading reads "Access point: " followed by the SSID and then the MAC text in parentheses,
  // after two spaces.
  heading_->setText(Tr("Access point:") + QLatin1Char(' ') + QString::fromStdString(choices.ssid) +
                    QStringLiteral("  (") + QString::fromStdString(MacText(accessPoint.mac)) +
                    QLatin1Char(')'));
  ssid_->setText(QString::fromStdString(choices.ssid));
  ShowChoiceList(channel_, choices.channels);
  ShowChoiceList(securityMode_, choices.securityModes);
  preSharedKey_.SetCipher(choices.cipher);
  // The key is cleared so that a key typed for one access point is never carried over to another.
  key_->clear();
  message_->setText(QString::fromStdString(UnjoinableMessage(accessPoint.secure_mode)));
  message_->setVisible(!joinable_);
  for (QWidget* field : fields_) field->setVisible(joinable_);
  ShowSecurityControls();
}

void CBridgeSecureDlg::FocusKey() {
  if (key_->isVisible() && key_->isEnabled()) key_->setFocus();
}

void CBridgeSecureDlg::ShowSecurityControls() {
  // An access point the step cannot join leaves the list at None.
  preSharedKey_.Show(ChoiceValue(securityMode_), true);
}

BridgeLinkValues CBridgeSecureDlg::Values() const {
  BridgeLinkValues values;
  values.ssid = ssid_->text().toStdString();
  // When a list has no choice, the values fall back to kAutoChannel and kSecurityNone.
  values.channel = ChoiceValue(channel_).value_or(kAutoChannel);
  values.secureMode = ChoiceValue(securityMode_).value_or(kSecurityNone);
  values.cipher = preSharedKey_.Cipher();
  values.key = key_->text().toStdString();
  return values;
}

bool CBridgeSecureDlg::Next(BridgeLinkValues& link) {
  // An unjoinable point fails without a message box, since message_ already explains it on the
  // page.
  if (!joinable_) return false;
  const BridgeLinkValues values = Values();
  const CheckResult check = CheckBridgeLink(values, device_.ap_type);
  if (!check.passed) {
    ShowCheckFailure(this, check);
    // Only an SSID failure moves the focus; other failures leave it where it was.
    if (check.focus == FormField::kSsid) ssid_->setFocus();
    return false;
  }
  link = values;
  return true;
}
