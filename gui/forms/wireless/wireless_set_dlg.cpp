/*
 * Builds the Wireless tab: radio settings in a left column, and security settings in a right
 * column whose grid matches the WEP and RADIUS sub-forms placed in it. The radio lists come from
 * radio_. Each list change stores the new index there, asks the wireless rules to recompute the
 * dependent choices, then re-shows the lists after it in the chain country or mode, bandwidth,
 * channel, extension channel and refreshes the notes. Locks from the operating mode grey controls
 * and set their reason tips. Values gathers the fields and both sub-forms, and Save checks them
 * and builds the wireless block.
 */
#include "forms/wireless/wireless_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "controls/greyed_reason.h"
#include "controls/t_static.h"
#include "forms/check_message.h"
#include "forms/config_form_dlg.h"
#include "forms/wireless/choice_combo.h"
#include "forms/wireless/sub_form_layout.h"
#include "forms/wireless/wep_dlg.h"
#include "forms/wireless/wpa_dlg.h"
#include "i18n/language.h"
#include "model/record_text.h"
#include "rules/wireless/device_values.h"
#include "translation/window_translation.h"

namespace {
constexpr int kTop = 16;
constexpr int kRowPitch = sub_form_layout::kRowPitch;
constexpr int kRowHeight = sub_form_layout::kRowHeight;
constexpr int kLeftLabel = 20;
constexpr int kLeftLabelWidth = 130;
constexpr int kLeftField = 155;
constexpr int kLeftFieldWidth = 160;
constexpr int kLeftNote = kLeftField + kLeftFieldWidth + 5;
// The left notes end at 320 + 145 = 465, 10 pixels short of the right column.
constexpr int kLeftNoteWidth = 145;
// The right column is laid out as the security sub-forms shown in it.
constexpr int kRightColumn = CWirelessSetDlg::kWidth - sub_form_layout::kWidth - 5;
constexpr int kRightLabelWidth = sub_form_layout::kLabelWidth;
// With kWidth 950 and a sub-form width of 115 + 210 + 5 + 140 = 470, the right column starts at x
// 475. Its fields start at 590 and its notes at 805.
constexpr int kRightField = kRightColumn + sub_form_layout::kFieldLeft;
constexpr int kRightFieldWidth = sub_form_layout::kFieldWidth;
constexpr int kRightNote = kRightColumn + sub_form_layout::kNoteLeft;
constexpr int kPowerWidth = 60;

// Maximum lengths handed to the edits created with them.
constexpr int kSsidLength = 32;
constexpr int kKeyLength = 64;
constexpr int kIntervalLength = 5;
constexpr int kPowerLength = 3;

// Models whose lists hold every wireless mode and bandwidth: the names of
// the values another model does not offer.
constexpr uint16_t kEveryModeModel = 10;

// Row 0 starts 16 pixels down. For example, the cipher row 1 is at 16 + 34 = 50, where both
// sub-forms are placed.
int RowTop(int row) { return kTop + row * kRowPitch; }
QRect LeftLabel(int row) { return {kLeftLabel, RowTop(row), kLeftLabelWidth, kRowHeight}; }
QRect LeftField(int row) { return {kLeftField, RowTop(row), kLeftFieldWidth, kRowHeight}; }
QRect RightLabel(int row) { return {kRightColumn, RowTop(row), kRightLabelWidth, kRowHeight}; }
QRect RightField(int row) { return {kRightField, RowTop(row), kRightFieldWidth, kRowHeight}; }
// Two lines beside a field, centred on its row.
QRect LeftNote(int row) { return {kLeftNote, RowTop(row) - 2, kLeftNoteWidth, kRowHeight + 4}; }
QRect RightNote(int row) {
  return {kRightNote, RowTop(row) - 2, sub_form_layout::kNoteWidth, kRowHeight + 4};
}

// Left column rows.
enum {
  // The last row, kExtensionRow 7, ends at 16 + 7 × 34 + 24 = 278, inside the 300-pixel height.
  kSsidRow,
  kHideRow,
  kModeRow,
  kBandwidthRow,
  kPowerRow,
  kCountryRow,
  kChannelRow,
  kExtensionRow
};
// Right column rows; the sub-forms start at the cipher row.
enum { kSecurityRow, kCipherRow, kKeyRow, kIntervalRow };

// The three cipher buttons share the cipher row. At offsets 0, 52 and 110 with widths 50, 56 and
// 95 they end at 205, inside the 210-pixel field.
QRect CipherRect(int offset, int width) {
  return {kRightField + offset, RowTop(kCipherRow), width, kRowHeight};
}
}  // namespace

// Members are built in declaration order, so context_, locks_ and radio_ exist before any widget.
CWirelessSetDlg::CWirelessSetDlg(const CApplicationApp& app, const ap_info_stu& device,
                                 QWidget* parent)
    : CChildFormDlg(app, QSize(kWidth, kHeight), parent),
      device_(device),
      context_(RadioContextOf(device)),
      locks_(LocksFor(device.work_mode)),
      radio_(InitialRadioChoices(device)),
      ssid_(AddEdit(1010, kSsidLength, Input::kAnyText, LeftField(kSsidRow))),
      hideSsid_(new QCheckBox(TrKey("Wireless_ssid_hide"), this)),
      wirelessMode_(AddList(1013, LeftField(kModeRow))),
      bandwidth_(AddList(1016, LeftField(kBandwidthRow))),
      power_(AddEdit(1056, kPowerLength, Input::kDigits,
                     QRect(kLeftField, RowTop(kPowerRow), kPowerWidth, kRowHeight))),
      powerRange_(AddLabel(nullptr, QRect(kLeftField + kPowerWidth + 6, RowTop(kPowerRow),
                                          kLeftFieldWidth - kPowerWidth - 6, kRowHeight))),
      country_(AddList(1071, LeftField(kCountryRow))),
      channel_(AddList(1014, LeftField(kChannelRow))),
      extensionChannel_(AddList(1094, LeftField(kExtensionRow))),
      securityMode_(AddList(1015, RightField(kSecurityRow))),
      key_(AddEdit(1054, kKeyLength, Input::kAnyText, RightField(kKeyRow))),
      keyInterval_(AddEdit(1072, kIntervalLength, Input::kDigits, RightField(kIntervalRow))),
      preSharedKey_(
          this,
          {{{1051, CipherRect(0, 50)}, {1052, CipherRect(52, 56)}, {1053, CipherRect(110, 95)}}}) {
  setObjectName(QStringLiteral("CWirelessSetDlg"));
  AddLabel(TextKey("Wireless_ssid"), LeftLabel(kSsidRow));
  // The check box is made directly, not through an Add helper, so its name and geometry are set
  // here.
  hideSsid_->setObjectName(ControlName(1123));
  hideSsid_->setGeometry(LeftField(kHideRow));
  AddLabel(TextKey("NetMode"), LeftLabel(kModeRow));
  AddLabel(TextKey("BandWidth"), LeftLabel(kBandwidthRow));
  AddLabel(TextKey("Wireless_power"), LeftLabel(kPowerRow));
  powerRange_->setObjectName(ControlName(1149));
  AddLabel(TextKey("Wireless_country"), LeftLabel(kCountryRow));
  AddLabel(TextKey("Wireless_channel"), LeftLabel(kChannelRow));
  AddLabel(TextKey("ExpandChannel"), LeftLabel(kExtensionRow));
  AddLabel(TextKey("Wireless_secureMode"), RightLabel(kSecurityRow));
  // Handing the three right-column labels and the key and interval edits to preSharedKey_ lets its
  // Show call show, hide and enable them together with the cipher buttons.
  preSharedKey_.AddControls({AddLabel(TextKey("Wireless_AutoType"), RightLabel(kCipherRow)),
                             AddLabel(TextKey("Wireless_Key"), RightLabel(kKeyRow)),
                             AddLabel(TextKey("Wireless_Key_time"), RightLabel(kIntervalRow)), key_,
                             keyInterval_});

  // These notes start empty. ShowRadioNotes fills the four radio notes each time their lists
  // change.
  modeNote_ = AddNote(LeftNote(kModeRow));
  bandwidthNote_ = AddNote(LeftNote(kBandwidthRow));
  countryNote_ = AddNote(LeftNote(kCountryRow));
  channelNote_ = AddNote(LeftNote(kChannelRow));
  securityNote_ = AddNote(RightNote(kSecurityRow));

  const WirelessFormValues initial = WirelessFormValuesOf(device);
  // Both sub-forms sit at the cipher row of the right column, over the rows the pre-shared key
  // controls use. ShowSecurityControls decides which are visible.
  const QPoint subFormAt(kRightColumn, RowTop(kCipherRow));
  wep_ = new CWepDlg(app, initial, device, this);
  wep_->move(subFormAt);
  radius_ = new CWpaDlg(app, initial, device, this);
  radius_->move(subFormAt);

  // Labels first; the lists are filled translated afterwards.
  TranslateWindow(this);
  ssid_->setText(QString::fromStdString(initial.ssid));
  hideSsid_->setChecked(initial.ssidHide);
  power_->setText(QString::fromStdString(initial.power));
  // The translated "(%d-%d)" pattern is filled with the device's minimum and maximum power.
  powerRange_->setText(QString::fromStdString(
      FillRange(TranslateText("(%d-%d)"), device.tx_power_min, device.tx_power_max)));
  // Country and mode go first, and the bandwidth and channel lists shown next come from the same
  // radio_ state. Each list's lock flag decides whether it is enabled.
  ShowChoiceList(country_, radio_.countries, !locks_.channelLocked);
  ShowChoiceList(wirelessMode_, radio_.wirelessModes, !locks_.radioLocked);
  ShowBandwidths();
  ShowChannels();
  // A mode this program does not know is kept: it has an entry of its own.
  ChoiceList securityModes = SecurityModeList(device.secure_mode);
  if (!securityModes.Offers(device.secure_mode)) {
    KeepUnknownSecurityMode(securityModes, device.secure_mode);
    // The note names the kept mode by its number.
    ShowNote(securityNote_,
             DeviceValueNote(securityModes, device.secure_mode, std::to_string(device.secure_mode),
                             UnofferedCause::kKept));
  }
  // Shown only after the kept entry is added, so the device's mode is among the entries.
  ShowChoiceList(securityMode_, securityModes, !locks_.radioLocked);
  preSharedKey_.SetCipher(initial.cipher);
  key_->setText(QString::fromStdString(initial.key));
  keyInterval_->setText(QString::fromStdString(initial.keyInterval));
  // The sub-forms follow the radio lock only; the channel lock does not reach them.
  wep_->SetLocked(locks_.radioLocked);
  radius_->SetLocked(locks_.radioLocked);
  ShowSecurityControls();
  // Runs after the lists are filled and enabled, so the greying and tips it sets come last.
  ShowLockReasons();

  // Connected only now, so filling the lists above triggers none of these handlers.
  connect(country_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The index goes into radio_ before the rule runs, so AfterCountryChanged sees the new
    // country. Only the channel lists are re-shown after it.
    radio_.countries.selected = index;
    AfterCountryChanged(context_, radio_);
    ShowChannels();
  });
  // A mode change can alter both bandwidths and channels, so both are re-shown in that order.
  connect(wirelessMode_, &QComboBox::currentIndexChanged, this, [this](int index) {
    radio_.wirelessModes.selected = index;
    AfterWirelessModeChanged(context_, radio_);
    ShowBandwidths();
    ShowChannels();
  });
  connect(bandwidth_, &QComboBox::currentIndexChanged, this, [this](int index) {
    radio_.bandwidths.selected = index;
    AfterBandwidthChanged(context_, radio_);
    ShowChannels();
  });
  connect(channel_, &QComboBox::currentIndexChanged, this, [this](int index) {
    radio_.channels.selected = index;
    AfterChannelChanged(context_, radio_);
    ShowExtensionChannels();
    ShowRadioNotes();
  });
  connect(extensionChannel_, &QComboBox::currentIndexChanged, this,
          [this](int index) { radio_.extensionChannels.selected = index; });
  connect(securityMode_, &QComboBox::currentIndexChanged, this,
          &CWirelessSetDlg::ShowSecurityControls);
}

void CWirelessSetDlg::ShowBandwidths() {
  // No lock flag is passed for the bandwidth list, unlike the other radio lists.
  ShowChoiceList(bandwidth_, radio_.bandwidths);
  ShowRadioNotes();
}

void CWirelessSetDlg::ShowChannels() {
  // Re-showing channels always re-shows the extension channels that depend on them, then the
  // notes.
  ShowChoiceList(channel_, radio_.channels, !locks_.channelLocked);
  ShowExtensionChannels();
  ShowRadioNotes();
}

void CWirelessSetDlg::ShowExtensionChannels() {
  ShowChoiceList(extensionChannel_, radio_.extensionChannels, !locks_.channelLocked);
  if (extensionChannel_->count() == 0) {
    // Greyed without a pair to choose from, the list still says what it holds.
    const QSignalBlocker quiet(extensionChannel_);
    extensionChannel_->addItem(Tr("Extension_none"));
    extensionChannel_->setCurrentIndex(0);
  }
  // Under the channel lock the list keeps the greying and tip ShowLockReasons gives it.
  if (!locks_.channelLocked) {
    SetEnabledWithReason(extensionChannel_, radio_.extensionChannels.enabled,
                         Tr("Only for 11b/g/n on 2.4 GHz, at 40 MHz or Auto, on a channel other "
                            "than Auto"));
  }
}

// Each note compares a list with the device's value. The value's name comes from a fuller list
// than the one shown, so it can be named even when the current list lacks it.
void CWirelessSetDlg::ShowRadioNotes() {
  const ap_info_stu& d = device_;
  const Band band = context_.band;
  ShowNote(modeNote_,
           DeviceValueNote(radio_.wirelessModes, d.network_mode,
                           ValueName(WirelessModeList(band, kEveryModeModel, -1), d.network_mode),
                           UnofferedCause::kModel));
  // Bandwidth names come from the 5 GHz 11ac list for kEveryModeModel, whatever band the device is
  // on.
  ShowNote(bandwidthNote_,
           DeviceValueNote(radio_.bandwidths, d.bandwidth,
                           ValueName(BandwidthList(Band::k5GHz, kEveryModeModel, kModeElevenAc, -1),
                                     d.bandwidth),
                           UnofferedCause::kMode));
  // The country note appears only while the list carries the kept-country entry; otherwise the
  // empty text clears it.
  const bool keptCountry = radio_.countries.Offers(kKeptCountry);
  ShowNote(countryNote_, keptCountry ? DeviceValueNote(radio_.countries, kKeptCountry,
                                                       ValueName(radio_.countries, kKeptCountry),
                                                       UnofferedCause::kKept)
                                     : std::string());
  ShowNote(channelNote_,
           DeviceValueNote(radio_.channels, d.channel,
                           ValueName(KeptCountryChannelList(d.channel, d.channel), d.channel),
                           UnofferedCause::kCountry));
}

void CWirelessSetDlg::ShowLockReasons() {
  const QString fromAccessPoint =
      Tr("Taken from the access point the device joins in Station and Universal Repeater mode");
  // The radio lock greys the SSID, its hiding, the mode, the security controls and the three
  // cipher buttons, all with one reason.
  if (locks_.radioLocked) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             ssid_, hideSsid_, wirelessMode_, securityMode_, key_, keyInterval_,
             CipherButton(kCipherAes), CipherButton(kCipherTkip), CipherButton(kCipherTkipAes)}) {
      SetEnabledWithReason(control, false, fromAccessPoint);
    }
    // The sub-forms' greyed fields show their form's tip.
    wep_->setToolTip(fromAccessPoint);
    radius_->setToolTip(fromAccessPoint);
  }
  if (!locks_.channelLocked) return;
  // With both locks the channel controls give the same reason as the rest; with the channel lock
  // alone they name WISP mode.
  const QString channelReason =
      locks_.radioLocked ? fromAccessPoint
                         : Tr("Taken from the access point the device joins in WISP mode");
  for (QWidget* control : std::initializer_list<QWidget*>{country_, channel_, extensionChannel_}) {
    SetEnabledWithReason(control, false, channelReason);
  }
}

void CWirelessSetDlg::ShowSecurityControls() {
  // The value is empty when the security list has no selection, and it is passed on as it is.
  const std::optional<int> mode = ChoiceValue(securityMode_);
  const SecurityControls shown = SecurityControlsFor(mode);
  preSharedKey_.Show(mode, !locks_.radioLocked);
  wep_->setVisible(shown.wepForm);
  radius_->setVisible(shown.radiusForm);
}

// Radio values come from radio_ rather than from the combo boxes. The sub-forms then write their
// own fields into the same values.
WirelessFormValues CWirelessSetDlg::Values() const {
  WirelessFormValues values;
  values.ssid = ssid_->text().toStdString();
  values.ssidHide = hideSsid_->isChecked();
  // The selected country value is turned back into a country row for the form values.
  values.countryRow = CountryRowOfValue(radio_.countries.SelectedValue());
  values.wirelessMode = radio_.wirelessModes.SelectedValue();
  values.bandwidth = radio_.bandwidths.SelectedValue();
  values.channel = radio_.channels.SelectedValue();
  values.extensionChannel = radio_.extensionChannels.SelectedValue();
  values.power = power_->text().toStdString();
  values.secureMode = ChoiceValue(securityMode_);
  values.cipher = preSharedKey_.Cipher();
  values.key = key_->text().toStdString();
  values.keyInterval = keyInterval_->text().toStdString();
  wep_->PutValues(values);
  radius_->PutValues(values);
  return values;
}

// On a failed check, block and changed are left untouched.
bool CWirelessSetDlg::Save(WirelessBlock& block, bool& changed) {
  const WirelessFormValues values = Values();
  const CheckResult check = CheckWirelessSettings(values, device_);
  if (!check.passed) {
    ShowCheckFailure(this, check);
    MoveFocusTo(check.focus);
    return false;
  }
  const WirelessSave save = BuildWirelessBlock(device_, values);
  block = save.block;
  changed = save.changed;
  return true;
}

// Only four fields can take the focus; for any other field the focus stays where it was.
void CWirelessSetDlg::MoveFocusTo(FormField field) {
  switch (field) {
    case FormField::kSsid:
      ssid_->setFocus();
      break;
    case FormField::kPower:
      power_->setFocus();
      break;
    case FormField::kKeyInterval:
      keyInterval_->setFocus();
      break;
    // The RADIUS key interval lives in the sub-form and is reached through its accessor.
    case FormField::kRadiusKeyInterval:
      radius_->KeyInterval()->setFocus();
      break;
    default:
      break;
  }
}
