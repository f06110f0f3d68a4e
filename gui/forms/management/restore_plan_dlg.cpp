/*
 * Shows the plan of a configuration restore for one device: the device and file, a read-only
 * three-column table of each changed setting with its value now and after restoring, notes on
 * settings kept as the device has them, and a question. Restore accepts and Cancel rejects;
 * nothing is sent from here. SettingLabel maps a field name to the management dialog's label,
 * ValueText turns values into display words, and KeptNoteText makes one sentence per kept group.
 * The constructor creates the widgets without geometry and fills them. It then places them
 * top-down from their measured heights and fixes the dialog's size last.
 */
#include "forms/management/restore_plan_dlg.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "controls/skin_font.h"
#include "controls/t_button_picture.h"
#include "controls/t_static.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"

namespace {
constexpr int kWidth = 620;
constexpr int kMargin = 16;
constexpr int kInnerWidth = kWidth - 2 * kMargin;
constexpr int kDeviceTop = CConfigFormDlg::kTitleHeight + 12;
constexpr int kLineHeight = 22;
// The device line is at 30 + 12 = 42, the file line at 64, and the table at 42 + 44 + 8 = 94.
constexpr int kTableTop = kDeviceTop + 2 * kLineHeight + 8;
// Taller lists scroll.
constexpr int kMaxTableHeight = 300;
constexpr int kMaxNotesHeight = 120;  // the tip holds all
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
// Before the rows and notes are known.
constexpr int kFirstHeight = 480;

struct SettingName {
  const char* field;
  const char* key;
};
// The management dialog's labels, so the user finds each setting where the
// dialog shows it.
constexpr SettingName kSettingNames[] = {
    {"ip_mode", TextKey("Address mode")},
    {"ip", TextKey("IP_Address")},
    {"ip_mask", TextKey("Sub_Network")},
    {"ip_gateway", TextKey("Gate_Way")},
    {"ip_dns1", TextKey("Major_Dns")},
    {"ip_dns2", TextKey("Dns")},
    {"ap_name", TextKey("Wireless_location")},
    {"restart_en", TextKey("Time_to_restart")},
    {"restart_type", TextKey("Date")},
    {"restart_time", TextKey("Restart_time")},
    {"rf_count", TextKey("Radios")},
    {"rf_en", TextKey("Radio on")},
    {"rf_type", TextKey("Radio band")},
    {"country_code", TextKey("Wireless_country")},
    {"network_mode", TextKey("NetMode")},
    {"bandwidth", TextKey("BandWidth")},
    {"channel", TextKey("Wireless_channel")},
    {"expand_channel", TextKey("ExpandChannel")},
    {"tx_power", TextKey("Wireless_power")},
    {"ssid_rf_type", TextKey("SSID band")},
    {"ssid_id", TextKey("SSID number")},
    {"ssid_hide", TextKey("Wireless_ssid_hide")},
    {"ssid", TextKey("Wireless_ssid")},
    {"secure_mode", TextKey("Wireless_secureMode")},
    {"wpapsk_auth_type", TextKey("Wireless_AutoType")},
    {"wpapsk_key_value", TextKey("Wireless_Key")},
    {"wpapsk_key_time", TextKey("Wireless_Key_time")},
    {"wep_auth_type", TextKey("Encryption_Type")},
    {"wep_key_index", TextKey("Default_key")},
    {"wep_key_type0", TextKey("Key 1 format")},
    {"wep_key_value0", TextKey("Key1")},
    {"wep_key_type1", TextKey("Key 2 format")},
    {"wep_key_value1", TextKey("Key2")},
    {"wep_key_type2", TextKey("Key 3 format")},
    {"wep_key_value2", TextKey("Key3")},
    {"wep_key_type3", TextKey("Key 4 format")},
    {"wep_key_value3", TextKey("Key4")},
    {"wpa_radius_ip", TextKey("Radius_server_ip")},
    {"wpa_radius_port", TextKey("Radius_port")},
    {"wpa_auth_type", TextKey("RADIUS cipher")},
    {"wpa_key", TextKey("Radius_Key")},
    {"wpa_key_time", TextKey("Radius_Key_time")},
    {"ssid_count", TextKey("SSID count")},
    {"vlan_en", TextKey("VLAN")},
    {"vlan_id", TextKey("Manage VLAN")},
    {"vlan_id_wlan", TextKey("WLAN")},
    {"vlan_id_lan", TextKey("LAN")},
    {"bridge_transparent", TextKey("Transparent bridge")},
    {"tdmaEn", TextKey("RV-SYNC")},
    {"vlan_pvid", TextKey("PVID")},
    {"vlan_id_lan3", TextKey("LAN3")},
    {"vlan_id_lan4", TextKey("LAN4")},
};

// Device texts may hold line breaks and control characters; in a one-line
// cell they show as the replacement character instead of breaking the row.
QString CellText(const std::string& text) {
  // Each control character or line or paragraph separator is swapped one for one, so "a\nb" shows
  // as a, the replacement character, b, with the length unchanged.
  QString shown = QString::fromStdString(text);
  for (QChar& c : shown) {
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator) {
      c = QChar::ReplacementCharacter;
    }
  }
  return shown;
}

// The change list's words for a switch and a key in the user's language;
// other values are the settings' own (numbers, addresses, quoted texts).
QString ValueText(const std::string& value) {
  static const std::string kAnotherKey = " (another key)";
  // Only exact matches get the translated words.
  if (value == "on") return Tr("On2");
  if (value == "off") return Tr("Off2");
  if (value == "(none)") return Tr("(no key)");
  // The suffix form keeps the value and translates only the suffix. The size test is strict, so a
  // value that is nothing but the suffix falls through and shows as it stands.
  if (value.size() > kAnotherKey.size() &&
      value.compare(value.size() - kAnotherKey.size(), kAnotherKey.size(), kAnotherKey) == 0) {
    return CellText(value.substr(0, value.size() - kAnotherKey.size())) + QStringLiteral(" ") +
           Tr("(another key)");
  }
  return CellText(value);
}

CTStatic* PlainLabel(const CApplicationApp& app, QWidget* parent, const QString& name,
                     const QRect& geometry) {
  // Id 0 gives the label no object name, so the name set next is the only one it has.
  auto* label = MakeFormLabel(app, parent, 0, "", geometry);
  label->setObjectName(name);
  // Paths and device names are data: never read as rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}
}  // namespace

// A linear search; a field missing from the table shows under its raw field name instead of being
// dropped.
QString SettingLabel(const std::string& field) {
  for (const SettingName& name : kSettingNames) {
    if (field == name.field) return Tr(name.key);
  }
  return QString::fromStdString(field);
}

QString KeptNoteText(const KeptSettings& kept, const QString& mode) {
  QStringList labels;
  // The wizard's link is one thing to the user, however many fields differ.
  if (kept.reason == KeptBecause::kBridgeLinkPairedAnew) {
    labels << Tr("Bridge link");
  } else {
    for (const std::string& field : kept.fields) labels << SettingLabel(field);
  }
  QString reason;
  switch (kept.reason) {
    case KeptBecause::kSavedWithDhcp:
      reason = Tr("saved from a device that took its address by DHCP");
      break;
    case KeptBecause::kRadioFromAccessPoint:
      reason = Tr("the device's %s mode takes them from its access point");
      break;
    case KeptBecause::kChannelFromUplink:
      reason = Tr("the device's %s mode takes them from its uplink");
      break;
    case KeptBecause::kVlanOnlyInApMode:
      reason = Tr("VLAN is set only in AP mode, and the device is in %s mode");
      break;
    case KeptBecause::kBridgeLinkPairedAnew:
      reason = Tr("a bridge link is paired anew with the bridge wizard");
      break;
  }
  // Labels are joined with commas before the reason, and the mode is put in for "%s". For example
  // the channel and bandwidth fields kept with kChannelFromUplink and mode M read: channel label,
  // bandwidth label: the device's M mode takes them from its uplink.
  return labels.join(QStringLiteral(", ")) + QStringLiteral(": ") +
         reason.replace(QStringLiteral("%s"), mode);
}

CRestorePlanDlg::CRestorePlanDlg(const CApplicationApp& app, const QString& device,
                                 const QString& mode, const QString& file,
                                 const std::vector<FieldChange>& changes,
                                 const std::vector<KeptSettings>& kept, QWidget* parent)
    : CConfigFormDlg(app, TextKey("Restore configuration"), 1142, QSize(kWidth, kFirstHeight),
                     parent),
      changes_(new QTableWidget(static_cast<int>(changes.size()), kColumns, this)),
      notes_(PlainLabel(app, this, QStringLiteral("kept"), QRect())),
      restore_(AddTextButton(1001, TextKey("Restore_config"), QRect())),
      cancel_(AddTextButton(1027, TextKey("Cancel"), QRect())) {
  setObjectName(QStringLiteral("CRestorePlanDlg"));
  // The title and buttons; the texts below are translated as they are
  // filled, and data such as device names must not be looked up as keys.
  TranslateWindow(this);
  // The skin's static font, used for the table.
  const QFont font =
      SkinFont(FontFace(app.style), app.style.StaticFontWeight, app.style.StaticFontHeight);

  PlainLabel(app, this, QStringLiteral("device"),
             QRect(kMargin, kDeviceTop, kInnerWidth, kLineHeight))
      ->setText(Tr("Device: %s").replace(QStringLiteral("%s"), device));
  CTStatic* fileLabel =
      PlainLabel(app, this, QStringLiteral("file"),
                 QRect(kMargin, kDeviceTop + kLineHeight, kInnerWidth, kLineHeight));
  // A long path keeps its end, the file's name, in view; the tip holds all.
  fileLabel->setText(
      Tr("File: %s")
          .replace(QStringLiteral("%s"),
                   fileLabel->fontMetrics().elidedText(file, Qt::ElideMiddle, kInnerWidth - 60)));
  fileLabel->setToolTip(file);

  changes_->setObjectName(QStringLiteral("changes"));
  changes_->setFont(font);
  changes_->setHorizontalHeaderLabels({Tr("Setting"), Tr("Now"), Tr("After restoring")});
  changes_->verticalHeader()->hide();
  // Not editable, not selectable and never focused: the table only displays the plan.
  changes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  changes_->setSelectionMode(QAbstractItemView::NoSelection);
  changes_->setWordWrap(false);
  changes_->setFocusPolicy(Qt::NoFocus);
  // The three columns share the width equally.
  changes_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  const QString notOffered =
      Tr("Not in the file: the device's own value is not one the device management dialog offers, "
         "so the dialog's value is written.");
  for (int row = 0; row < static_cast<int>(changes.size()); ++row) {
    const FieldChange& change = changes[row];
    const QString texts[kColumns] = {SettingLabel(change.field), ValueText(change.before),
                                     ValueText(change.after)};
    for (int column = 0; column < kColumns; ++column) {
      auto* item = new QTableWidgetItem(texts[column]);
      // With word wrap off, the tooltip gives a clipped cell's full text. A setting that was not
      // asked gets the explanation as its tooltip and is greyed.
      item->setToolTip(change.asked ? texts[column] : notOffered);
      if (!change.asked) item->setForeground(QColor(0x80, 0x80, 0x80));
      changes_->setItem(row, column, item);
    }
  }

  QString keptText;
  for (const KeptSettings& settings : kept) {
    // Bullets are separated by line breaks, with none before the first.
    keptText += (keptText.isEmpty() ? QString() : QStringLiteral("\n")) +
                QStringLiteral("\u2022 ") + KeptNoteText(settings, mode);
  }
  notes_->setWordWrap(true);
  notes_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The heading appears only when there is at least one note.
  notes_->setText(keptText.isEmpty()
                      ? QString()
                      : Tr("Kept as the device has them:") + QStringLiteral("\n") + keptText);
  // The tooltip holds every note, since the label is capped at 120 high.
  notes_->setToolTip(keptText);

  // From the top down: the list as tall as its rows (up to a limit), the
  // notes only when there are some, then the question and the buttons.
  changes_->resizeRowsToContents();
  // Header plus rows plus both frames plus 2, capped at 300. For example a 25 header, three
  // 24-high rows and a frame of 1 give 25 + 72 + 2 + 2 = 101.
  const int tableHeight = std::min(
      kMaxTableHeight, changes_->horizontalHeader()->sizeHint().height() +
                           changes_->verticalHeader()->length() + 2 * changes_->frameWidth() + 2);
  changes_->setGeometry(kMargin, kTableTop, kInnerWidth, tableHeight);
  // From the example, the next item starts at 94 + 101 + 8 = 203.
  int top = kTableTop + tableHeight + 8;
  if (keptText.isEmpty()) {
    notes_->hide();
  } else {
    // With word wrap on, the height needed at the inner width, capped at 120.
    const int height = std::min(kMaxNotesHeight, notes_->heightForWidth(kInnerWidth));
    notes_->setGeometry(kMargin, top, kInnerWidth, height);
    top += height + 6;
  }
  PlainLabel(app, this, QStringLiteral("question"), QRect(kMargin, top, kInnerWidth, kLineHeight))
      ->setText(Tr("Send these changes to the device?"));
  // Continuing the example with no notes, the question sits at 203 and the buttons at 203 + 22 +
  // 12 = 237.
  top += kLineHeight + 12;
  restore_->setGeometry(kWidth / 2 - kButtonWidth - 20, top, kButtonWidth, kButtonHeight);
  cancel_->setGeometry(kWidth / 2 + 20, top, kButtonWidth, kButtonHeight);
  // The dialog's height follows the content: in the example 237 + 28 + 16 = 281.
  setFixedSize(kWidth, top + kButtonHeight + 16);

  connect(restore_, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
}
