// The Wireless tab on its own: the lists it offers by band, model and mode,
// the locks of the Station mode, the security controls of each mode, and
// Save: no change, a change, and each failing check with its message, its
// focus and every value kept.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cstddef>
#include <cstring>

#include "controls/t_ip_address_ctrl.h"
#include "controls/t_static.h"
#include "forms/wireless/wep_dlg.h"
#include "forms/wireless/wireless_set_dlg.h"
#include "forms/wireless/wpa_dlg.h"
#include "message_log.h"
#include "model/command_payloads.h"
#include "model/record_text.h"
#include "style/application_app.h"
#include "tests/samples/sample_wireless_device.h"

namespace {

// Builds a sample device record from the four fields the tests vary most. Tests then overwrite
// other record fields, such as work_mode, secure_mode or country_code, before they build a tab
// from it.
ap_info_stu Device(uint8_t rfType, uint16_t apType, uint8_t mode, uint8_t bandwidth) {
  return SampleWirelessDevice(rfType, apType, mode, bandwidth);
}

// This is the record most tests start from. twoFourGHzBandwidthsFollowTheMode shows it opens in
// 11b/g with only 20MHz offered, and wpaPskTurnsTkipAndAesIntoAes relies on it holding WPA2-PSK
// with TKIP&AES checked.
ap_info_stu TwoFourAp() { return Device(0, 1, 0, 0); }

// Collects a combo box's item texts in index order, so a whole list can be checked against an
// expected QStringList in one QCOMPARE.
QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// Selects the entry whose item data equals value, not the entry at that index. If no entry carries
// that data, QVERIFY marks the test failed and returns from this helper only.
void Choose(QComboBox* list, int value) {
  const int index = list->findData(value);
  QVERIFY(index >= 0);
  list->setCurrentIndex(index);
}

}  // namespace

// Each private slot is one Qt Test function, run by QTEST_MAIN in declaration order. The single
// CApplicationApp member is passed as the first constructor argument of every tab a test builds.
class TestWirelessTab : public QObject {
  Q_OBJECT

  CApplicationApp app_;

 private slots:
  // The bandwidth list depends on the wireless mode, and the extension channel list depends on
  // both the bandwidth and the main channel.
  void twoFourGHzBandwidthsFollowTheMode() {
    CWirelessSetDlg tab(app_, TwoFourAp(), nullptr);
    QCOMPARE(Items(tab.WirelessMode()), (QStringList{"11b", "11g", "11b/g", "11b/g/n"}));
    QCOMPARE(tab.WirelessMode()->currentText(), QStringLiteral("11b/g"));
    QCOMPARE(Items(tab.Bandwidth()), QStringList{"20MHz"});
    QVERIFY(!tab.ExtensionChannel()->isEnabled());

    // After the mode whose data is 4, three bandwidths are offered and 20MHz stays selected. The
    // bandwidth with data 1 then enables the extension channel.
    Choose(tab.WirelessMode(), 4);
    QCOMPARE(Items(tab.Bandwidth()), (QStringList{"Auto", "20MHz", "40MHz"}));
    QCOMPARE(tab.Bandwidth()->currentText(), QStringLiteral("20MHz"));
    Choose(tab.Bandwidth(), 1);
    QVERIFY(tab.ExtensionChannel()->isEnabled());
    QCOMPARE(Items(tab.ExtensionChannel()), (QStringList{"2", "10"}));
    // Picking the channel whose data is 3 narrows the extension choices from two entries to the
    // single entry 7.
    Choose(tab.Channel(), 3);
    QCOMPARE(Items(tab.ExtensionChannel()), QStringList{"7"});
    // Index 0 is set directly rather than through Choose, reaching Auto, which turns the extension
    // channel off again.
    tab.Channel()->setCurrentIndex(0);
    QCOMPARE(tab.Channel()->currentText(), QStringLiteral("Auto"));
    QVERIFY(!tab.ExtensionChannel()->isEnabled());
  }

  // This record opens in 11ac with eight bandwidths and 80MHz selected. Switching to the mode
  // whose data is 1 trims the list to Auto through 40MHz.
  void kt1000ElevenAcOffersEightBandwidths() {
    CWirelessSetDlg tab(app_, Device(1, 10, 2, 3), nullptr);
    QCOMPARE(Items(tab.WirelessMode()), (QStringList{"11a", "11n", "11a/n", "11ac"}));
    QCOMPARE(Items(tab.Bandwidth()),
             (QStringList{"Auto", "10MHz", "20MHz", "30MHz", "40MHz", "50MHz", "60MHz", "80MHz"}));
    QCOMPARE(tab.Bandwidth()->currentText(), QStringLiteral("80MHz"));
    Choose(tab.WirelessMode(), 1);
    QCOMPARE(Items(tab.Bandwidth()), (QStringList{"Auto", "10MHz", "20MHz", "30MHz", "40MHz"}));
  }

  // The channel list is rebuilt from the selected country. Channel 149 stays selected across the
  // switch because both countries offer it, and the power range label reads (10-27).
  void countryListAndItsChannels() {
    ap_info_stu device = Device(1, 6, 1, 0);
    device.country_code = 44;  // AU
    CWirelessSetDlg tab(app_, device, nullptr);
    QCOMPARE(tab.Country()->count(), 42);
    QCOMPARE(tab.Country()->currentText(), QStringLiteral("Australia"));
    QCOMPARE(Items(tab.Channel()),
             (QStringList{"Auto", "36", "40", "44", "48", "149", "153", "157", "161", "165"}));
    QCOMPARE(tab.Channel()->currentText(), QStringLiteral("149"));
    Choose(tab.Country(), 30);  // United Arab Emirates
    QCOMPARE(Items(tab.Channel()), (QStringList{"Auto", "149", "153", "157", "161", "165"}));
    QCOMPARE(tab.Channel()->currentText(), QStringLiteral("149"));
    QCOMPARE(tab.PowerRange()->text(), QStringLiteral("(10-27)"));
  }

  // Secure modes 1, 3 and 5 are WEP, WPA2-PSK and WPA in the securityModesShowTheirControls table.
  // Looping over them checks the locks whichever security form the record opens with.
  void stationGreysAllButPowerAndBandwidth() {
    for (const uint8_t secureMode : {1, 3, 5}) {
      ap_info_stu device = Device(0, 1, 4, 1);
      device.work_mode = 2;
      device.secure_mode = secureMode;
      CWirelessSetDlg tab(app_, device, nullptr);
      QVERIFY(tab.Power()->isEnabled());
      QVERIFY(tab.Bandwidth()->isEnabled());
      // The list holds fields of both the WEP form and the RADIUS form in every pass, so each must
      // be disabled even when its form is not the one the mode shows.
      for (QWidget* field : std::initializer_list<QWidget*>{tab.Ssid(),
                                                            tab.HideSsid(),
                                                            tab.WirelessMode(),
                                                            tab.Country(),
                                                            tab.Channel(),
                                                            tab.ExtensionChannel(),
                                                            tab.SecurityMode(),
                                                            tab.CipherButton(0),
                                                            tab.CipherButton(1),
                                                            tab.CipherButton(2),
                                                            tab.Key(),
                                                            tab.KeyInterval(),
                                                            tab.WepForm()->AuthType(),
                                                            tab.WepForm()->DefaultKey(),
                                                            tab.WepForm()->Key(0),
                                                            tab.WepForm()->KeyFormat(3),
                                                            tab.RadiusForm()->Cipher(),
                                                            tab.RadiusForm()->Server(),
                                                            tab.RadiusForm()->Port(),
                                                            tab.RadiusForm()->Key(),
                                                            tab.RadiusForm()->KeyInterval()}) {
        // The field's object name is the failure message, so a failure names the field that stayed
        // enabled.
        QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
      }
    }
  }

  // Every list shows a value. One the device holds but the list does not
  // offer shows what Save writes instead, or an entry that keeps it, and a
  // note beside the list names the device's value.
  void theDevicesOwnValueIsAlwaysShown() {
    ap_info_stu lm50 = Device(1, 261, 2, 3);  // 11ac at 80 MHz: neither offered
    lm50.country_code = 10;                   // EE: not in the country table
    lm50.channel = 52;
    CWirelessSetDlg tab(app_, lm50, nullptr);
    // The tab is shown and exposed because the notes are judged by isVisible, which is false for
    // any widget whose window has not been shown.
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    // A hidden note yields an empty string, so one QCOMPARE checks both that a note is visible and
    // what it says.
    const auto shown = [](CTStatic* note) { return note->isVisible() ? note->text() : QString(); };
    QCOMPARE(tab.WirelessMode()->currentText(), QStringLiteral("11a/n"));
    QCOMPARE(shown(tab.WirelessModeNote()),
             QStringLiteral("Device: 11ac, not offered for this model"));
    QCOMPARE(tab.Bandwidth()->currentText(), QStringLiteral("Auto"));
    QCOMPARE(shown(tab.BandwidthNote()),
             QStringLiteral("Device: 80MHz, not offered in this wireless mode"));
    QCOMPARE(tab.Country()->currentText(), QStringLiteral("EE"));
    QCOMPARE(shown(tab.CountryNote()), QStringLiteral("Device: EE, not in the list: kept"));
    // The channel list for a country outside the table offers only Auto and the device's own
    // channel, so 52 is selected and needs no note.
    QCOMPARE(Items(tab.Channel()), (QStringList{"Auto", "52"}));
    QCOMPARE(tab.Channel()->currentText(), QStringLiteral("52"));
    QCOMPARE(shown(tab.ChannelNote()), QString());
    // Save fills block with the record's bytes from rf_count onward. Copying them back at that
    // offset into a zeroed record lets the test read each saved field by name.
    WirelessBlock block{};
    bool changed = false;
    QVERIFY(tab.Save(block, changed));
    ap_info_stu saved{};
    std::memcpy(reinterpret_cast<uint8_t*>(&saved) + offsetof(ap_info_stu, rf_count), block.data(),
                block.size());
    QCOMPARE(int(saved.country_code), 10);
    QCOMPARE(int(saved.channel), 52);
    QCOMPARE(int(saved.network_mode), 1);  // what the list showed
    // The device held bandwidth 3 but Save writes 2, so bandwidth is written from the shown Auto
    // entry, as the mode is, while country 10 and channel 52 are kept.
    QCOMPARE(int(saved.bandwidth), 2);

    // Another country: its channels, without 52, and the notes say so.
    Choose(tab.Country(), 4);  // China
    // China's list lacks 52, so the channel falls back to Auto and its note appears. The country
    // note changes wording because EE is no longer selected.
    QCOMPARE(tab.Channel()->currentText(), QStringLiteral("Auto"));
    QCOMPARE(shown(tab.ChannelNote()),
             QStringLiteral("Device: 52, not offered for this country and bandwidth"));
    QCOMPARE(shown(tab.CountryNote()), QStringLiteral("Device: EE, not offered"));

    // The security lists: an unknown mode is kept; unknown WEP choices show
    // the first entry, which Save writes.
    ap_info_stu unknownMode = TwoFourAp();
    unknownMode.expand_channel = 2;  // none, as 11b/g has
    unknownMode.secure_mode = 9;
    CWirelessSetDlg kept(app_, unknownMode, nullptr);
    // Secure mode 9 is shown as its bare number. Since nothing was edited, Save succeeds and
    // reports no change.
    QCOMPARE(kept.SecurityMode()->currentText(), QStringLiteral("9"));
    QCOMPARE(kept.SecurityModeNote()->text(), QStringLiteral("Device: 9, not in the list: kept"));
    QVERIFY(kept.Save(block, changed));
    QVERIFY(!changed);

    ap_info_stu wep = TwoFourAp();
    wep.secure_mode = 1;
    // Auth type 2 and key index 0 are both outside the offered lists. The form shows Open and Key
    // 1 with notes, and Save writes 0 and 1, so changed becomes true.
    wep.wep_auth_type = 2;
    wep.wep_key_index = 0;
    // SetAreaText fills the key area and its length field together, giving key 1 a value for the
    // default key check.
    SetAreaText(wep.wep_key_value0, wep.wep_key_value0_len, "abcde");
    CWirelessSetDlg wepTab(app_, wep, nullptr);
    CWepDlg& form = *wepTab.WepForm();
    QCOMPARE(form.AuthType()->currentText(), QStringLiteral("Open"));
    QCOMPARE(form.AuthNote()->text(), QStringLiteral("Device: 2, not offered"));
    QCOMPARE(form.DefaultKey()->currentText(), QStringLiteral("Key 1"));
    QCOMPARE(form.DefaultKeyNote()->text(), QStringLiteral("Device: 0, not offered"));
    QVERIFY(form.FormatNote(0)->text().isEmpty());
    QVERIFY(wepTab.Save(block, changed));
    QVERIFY(changed);
    std::memcpy(reinterpret_cast<uint8_t*>(&saved) + offsetof(ap_info_stu, rf_count), block.data(),
                block.size());
    QCOMPARE(int(saved.wep_auth_type), 0);
    QCOMPARE(int(saved.wep_key_index), 1);

    // Every non-empty combo box in all three tabs must have a selection. A currentIndex of -1
    // would leave a list showing nothing.
    for (CWirelessSetDlg* each : {&tab, &kept, &wepTab}) {
      for (QComboBox* list : each->findChildren<QComboBox*>()) {
        QVERIFY2(list->count() == 0 || list->currentIndex() >= 0, qPrintable(list->objectName()));
      }
    }
  }

  // A greyed field says why in its tip; one that can be used has none.
  void greyedFieldsSayWhy() {
    // work_mode 2 locks the fields taken from the joined access point; each locked field gives the
    // same tip, including the WEP form as a whole.
    ap_info_stu station = Device(0, 1, 4, 1);
    station.work_mode = 2;
    CWirelessSetDlg locked(app_, station, nullptr);
    const QString fromAccessPoint = QStringLiteral(
        "Taken from the access point the device joins in Station and Universal Repeater mode");
    for (QWidget* field : std::initializer_list<QWidget*>{locked.Ssid(), locked.SecurityMode(),
                                                          locked.Channel(), locked.WepForm()}) {
      QCOMPARE(field->toolTip(), fromAccessPoint);
    }
    // Bandwidth stays usable in this mode, so it carries no tip.
    QVERIFY(locked.Bandwidth()->toolTip().isEmpty());

    ap_info_stu wisp = station;
    // work_mode 6 is the mode the tip calls WISP. It locks the country but leaves the SSID usable
    // and without a tip.
    wisp.work_mode = 6;
    CWirelessSetDlg wispTab(app_, wisp, nullptr);
    QCOMPARE(wispTab.Country()->toolTip(),
             QStringLiteral("Taken from the access point the device joins in WISP mode"));
    QVERIFY(wispTab.Ssid()->toolTip().isEmpty());

    CWirelessSetDlg ap(app_, TwoFourAp(), nullptr);  // 11b/g: no extension channel
    QVERIFY(!ap.ExtensionChannel()->isEnabled());
    // Only the start of this tip is fixed, and the tip is cleared once 11b/g/n and a bandwidth
    // that enables the field are chosen.
    QVERIFY(ap.ExtensionChannel()->toolTip().startsWith(QStringLiteral("Only for 11b/g/n")));
    Choose(ap.WirelessMode(), 4);
    Choose(ap.Bandwidth(), 1);
    QVERIFY(ap.ExtensionChannel()->isEnabled());
    QVERIFY(ap.ExtensionChannel()->toolTip().isEmpty());
    // Mode data 2 is WPA-PSK, which disables the third cipher button, and the button's tip gives
    // the reason.
    Choose(ap.SecurityMode(), 2);
    QCOMPARE(ap.CipherButton(2)->toolTip(), QStringLiteral("WPA-PSK does not offer TKIP&AES"));
  }

  // Only the country, channel and extension channel lock in this mode, while the SSID and security
  // fields stay editable.
  void wispLocksOnlyTheChannel() {
    ap_info_stu device = Device(0, 1, 4, 1);
    device.work_mode = 6;
    CWirelessSetDlg tab(app_, device, nullptr);
    QVERIFY(!tab.Country()->isEnabled());
    QVERIFY(!tab.Channel()->isEnabled());
    QVERIFY(!tab.ExtensionChannel()->isEnabled());
    QVERIFY(tab.Ssid()->isEnabled());
    QVERIFY(tab.SecurityMode()->isEnabled());
    QVERIFY(tab.Key()->isEnabled());
  }

  // Each row gives a SecurityMode item data value and which control groups that mode shows.
  // TKIP&AES is tracked apart because it is shown with every pre-shared-key mode but enabled only
  // in some.
  void securityModesShowTheirControls_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("preSharedKey");
    QTest::addColumn<bool>("tkipAndAes");
    QTest::addColumn<bool>("wep");
    QTest::addColumn<bool>("radius");
    QTest::newRow("None") << 0 << false << false << false << false;
    QTest::newRow("WEP") << 1 << false << false << true << false;
    QTest::newRow("WPA-PSK") << 2 << true << false << false << false;
    QTest::newRow("WPA2-PSK") << 3 << true << true << false << false;
    QTest::newRow("Mixed") << 4 << true << true << false << false;
    QTest::newRow("WPA") << 5 << false << false << false << true;
    QTest::newRow("WPA2") << 6 << false << false << false << true;
  }
  void securityModesShowTheirControls() {
    QFETCH(int, mode);
    QFETCH(bool, preSharedKey);
    QFETCH(bool, tkipAndAes);
    QFETCH(bool, wep);
    QFETCH(bool, radius);
    ap_info_stu device = TwoFourAp();
    device.secure_mode = mode == 0 ? 6 : 0;  // start elsewhere, so the choice is a change
    CWirelessSetDlg tab(app_, device, nullptr);
    // Showing the tab is needed because isVisible of a control is false until its window is shown.
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    Choose(tab.SecurityMode(), mode);
    for (QWidget* control : std::initializer_list<QWidget*>{
             tab.Key(), tab.KeyInterval(), tab.CipherButton(0), tab.CipherButton(1)}) {
      QCOMPARE(control->isVisible(), preSharedKey);
      QCOMPARE(control->isEnabled(), preSharedKey);
    }
    // The third cipher button is visible in all three pre-shared-key modes, but enabled only for
    // WPA2-PSK and Mixed.
    QCOMPARE(tab.CipherButton(2)->isVisible(), preSharedKey);
    QCOMPARE(tab.CipherButton(2)->isEnabled(), tkipAndAes);
    QCOMPARE(tab.WepForm()->isVisible(), wep);
    QCOMPARE(tab.RadiusForm()->isVisible(), radius);
  }

  void wpaPskTurnsTkipAndAesIntoAes() {
    CWirelessSetDlg tab(app_, TwoFourAp(), nullptr);  // WPA2-PSK with TKIP&AES
    QVERIFY(tab.CipherButton(2)->isChecked());
    // WPA-PSK cannot keep TKIP&AES, so the check moves to the first cipher button. Returning to
    // WPA2-PSK re-enables TKIP&AES without checking it again.
    Choose(tab.SecurityMode(), 2);
    QVERIFY(tab.CipherButton(0)->isChecked());
    QVERIFY(!tab.CipherButton(2)->isChecked());
    QVERIFY(!tab.CipherButton(2)->isEnabled());
    Choose(tab.SecurityMode(), 3);
    QVERIFY(tab.CipherButton(0)->isChecked());
    QVERIFY(tab.CipherButton(2)->isEnabled());
  }

  // The record's values fill the fields, and each line edit's maxLength limits what can be typed,
  // for example 32 for the SSID and 64 for the key.
  void fieldsAndLimitsFromTheRecord() {
    CWirelessSetDlg tab(app_, TwoFourAp(), nullptr);
    QCOMPARE(tab.Ssid()->text(), QStringLiteral("north-tower"));
    QCOMPARE(tab.Ssid()->maxLength(), 32);
    QCOMPARE(tab.Key()->text(), QStringLiteral("12345678"));
    QCOMPARE(tab.Key()->maxLength(), 64);
    QCOMPARE(tab.KeyInterval()->text(), QStringLiteral("3600"));
    QCOMPARE(tab.KeyInterval()->maxLength(), 5);
    QCOMPARE(tab.Power()->text(), QStringLiteral("20"));
    QCOMPARE(tab.WepForm()->Key(0)->text(), QStringLiteral("abcde"));
    QCOMPARE(tab.WepForm()->Key(0)->maxLength(), 26);
    QCOMPARE(tab.WepForm()->DefaultKey()->currentText(), QStringLiteral("Key 1"));
    QCOMPARE(tab.RadiusForm()->Server()->Text(), QStringLiteral("10.0.0.9"));
    QCOMPARE(tab.RadiusForm()->Port()->text(), QStringLiteral("1812"));
    QCOMPARE(tab.RadiusForm()->KeyInterval()->maxLength(), 5);
    // Digits only in the power and interval fields.
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    // keyClicks sends key events to the given widget, so the rejected letter in 2a5 is dropped and
    // 25 remains.
    tab.Power()->clear();
    tab.Power()->setFocus();
    QTest::keyClicks(tab.Power(), QStringLiteral("2a5"));
    QCOMPARE(tab.Power()->text(), QStringLiteral("25"));
    tab.KeyInterval()->clear();
    QTest::keyClicks(tab.KeyInterval(), QStringLiteral("x60"));
    QCOMPARE(tab.KeyInterval()->text(), QStringLiteral("60"));
  }

  // For every secure mode 0 to 6, an untouched tab must save without a message, report no change,
  // and hand back exactly the block WirelessBlockOf builds from the record.
  void saveWithoutChangeIsNoChange() {
    for (const uint8_t secureMode : {0, 1, 2, 3, 4, 5, 6}) {
      ap_info_stu device = Device(1, 10, 2, 3);
      device.secure_mode = secureMode;
      device.wpapsk_auth_type = 1;  // WPA-PSK has no TKIP&AES to keep
      CWirelessSetDlg tab(app_, device, nullptr);
      // The log is created before Save so the messages Save raises can be read from it afterwards.
      const MessageLog shown;
      WirelessBlock block{};
      // changed starts true so the check proves Save clears it, not merely leaves it alone.
      bool changed = true;
      QVERIFY(tab.Save(block, changed));
      QVERIFY2(!changed, qPrintable(QString::number(secureMode)));
      QVERIFY(shown.Messages().empty());
      QVERIFY(block == WirelessBlockOf(device));
    }
  }

  void saveHandsBackTheChosenValues() {
    CWirelessSetDlg tab(app_, TwoFourAp(), nullptr);
    Choose(tab.WirelessMode(), 4);
    Choose(tab.Bandwidth(), 1);
    Choose(tab.Channel(), 9);
    tab.ExtensionChannel()->setCurrentIndex(1);
    // A non-ASCII SSID checks that the text survives the round trip through the record's byte area
    // and AreaText.
    tab.Ssid()->setText(QStringLiteral("南塔"));
    tab.HideSsid()->setChecked(true);
    WirelessBlock block{};
    bool changed = false;
    QVERIFY(tab.Save(block, changed));
    QVERIFY(changed);
    ap_info_stu next{};
    std::memcpy(reinterpret_cast<uint8_t*>(&next) + offsetof(ap_info_stu, rf_count), block.data(),
                block.size());
    // Each saved field equals the item data or index the test chose, not the item's display text.
    QCOMPARE(next.network_mode, 4);
    QCOMPARE(next.bandwidth, 1);
    QCOMPARE(next.channel, 9);
    QCOMPARE(next.expand_channel, 1);
    QCOMPARE(next.ssid_hide, 1);
    QCOMPARE(QString::fromStdString(AreaText(next.ssid, next.ssid_len)), QStringLiteral("南塔"));
  }

  // field and focus hold object names as strings. An empty focus means Save leaves the focus where
  // the test put it, on SecurityMode, as in the short key row.
  void failingChecksKeepEveryValue_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("field");  // the object name of the field edited
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");  // the object name of the focused field, or empty
    QTest::newRow("empty SSID") << 3 << "1010"
                                << ""
                                << "The ssid can not be empty!"
                                << "1010";
    QTest::newRow("power out of range") << 3 << "1056"
                                        << "28"
                                        << "Power value range:10-27"
                                        << "1056";
    QTest::newRow("short key") << 3 << "1054"
                               << "short"
                               << "Please enter a key for 8~63 ASCII characters or 8~64 HEX "
                                  "characters!"
                               << "";
    QTest::newRow("key interval") << 2 << "1072"
                                  << "59"
                                  << "The key update interval range: 60~99999 or 0!"
                                  << "1072";
    QTest::newRow("WEP default key empty") << 1 << "1009"
                                           << ""
                                           << "Please enter the WEP key1!"
                                           << "";
    QTest::newRow("RADIUS port") << 5 << "1009"
                                 << "70000"
                                 << "Please specify a valid RADIUS Port!"
                                 << "";
    QTest::newRow("RADIUS interval empty") << 6 << "1115"
                                           << ""
                                           << "The key update interval should not be empty!"
                                           << "1115";
  }
  void failingChecksKeepEveryValue() {
    QFETCH(int, mode);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ap_info_stu device = TwoFourAp();
    device.secure_mode = static_cast<uint8_t>(mode);
    CWirelessSetDlg tab(app_, device, nullptr);
    tab.show();
    // The window must be active, because QApplication::focusWidget reports no widget for a window
    // without keyboard focus.
    QApplication::setActiveWindow(&tab);
    QVERIFY(QTest::qWaitForWindowActive(&tab));
    // The sub-form shown for the mode holds the edited field when the tab has two.
    QWidget* scope = mode == 1   ? static_cast<QWidget*>(tab.WepForm())
                     : mode >= 5 ? static_cast<QWidget*>(tab.RadiusForm())
                                 : static_cast<QWidget*>(&tab);
    auto* edit = scope->findChild<QLineEdit*>(field, Qt::FindDirectChildrenOnly);
    QVERIFY(edit);
    edit->setText(text);
    // Focus is parked on SecurityMode so the test can tell a check that moves focus to its field
    // from one that leaves it.
    tab.SecurityMode()->setFocus();
    // Values taken before Save let the test prove a failed check resets nothing, including the
    // invalid text just entered.
    const WirelessFormValues before = tab.Values();

    const MessageLog shown;
    WirelessBlock block{};
    bool changed = false;
    QVERIFY(!tab.Save(block, changed));
    QCOMPARE(shown.Texts(), QStringList{message});
    // Exactly one message must appear, with the exclamation icon.
    QVERIFY(shown.Messages()[0].icon == MessageIcon::kExclamation);
    QVERIFY(tab.Values() == before);
    QCOMPARE(edit->text(), text);
    if (!focus.isEmpty()) {
      QCOMPARE(QApplication::focusWidget(), edit);
    } else {
      QCOMPARE(QApplication::focusWidget(), tab.SecurityMode());
    }
  }
};

// QTEST_MAIN supplies main and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestWirelessTab)
#include "test_wireless_tab.moc"
