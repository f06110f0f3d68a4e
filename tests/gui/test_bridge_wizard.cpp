// The Bridge page and its wizard on the page test bed: the device's scan
// pages fed through the engine as a device sends them, the 30 s limit on the
// engine's manual clock, ticking an access point, the security step's
// prefill and cipher rule, the checks, Back and Next, the one set_bridge
// Save sends, the mode switch and an access point the wizard cannot join.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>

#include "controls/grid/grid_ctrl.h"
#include "controls/grid/grid_note.h"
#include "controls/t_button_picture.h"
#include "controls/t_ip_address_ctrl.h"
#include "controls/t_static.h"
#include "forms/bridge/bridge_config_dlg.h"
#include "forms/bridge/bridge_finish_dlg.h"
#include "forms/bridge/bridge_ip_set_dlg.h"
#include "forms/bridge/bridge_searcg_ap_dlg.h"
#include "forms/bridge/bridge_secure_dlg.h"
#include "forms/wireless/choice_combo.h"
#include "message_log.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/bridge/bridge_dlg.h"
#include "rules/bridge/survey_list.h"

namespace {
using namespace std::chrono_literals;

// Columns of the Bridge page's grid.
constexpr int kModeSwitchColumn = 6;
constexpr int kStatusColumn = 10;
constexpr int kStation = 20;   // mode switch off
constexpr int kApSwitch = 21;  // mode switch at the AP position

ap_info_stu Device(int n) {
  ap_info_stu device = PageTestBed::MakeDevice(n, 2);
  device.rf_type = 1;       // 5 GHz
  device.country_code = 0;  // China
  device.bandwidth = 0;
  // Only kApSwitch reports its mode switch at the AP position.
  device.mode_btn_status = n == kApSwitch ? 1 : 0;
  return device;
}

// A scan result with MAC 06:aa:00:00:00:last. The code goes into secure_mode and picks the
// security text the survey shows.
ScanEntry AccessPoint(uint8_t last, const char* ssid, uint8_t channel, uint8_t code,
                      int8_t signal) {
  ScanEntry entry{};
  const uint8_t mac[6] = {0x06, 0xaa, 0, 0, 0, last};
  std::memcpy(entry.mac, mac, 6);
  entry.signal = signal;
  entry.channel = channel;
  entry.secure_mode = code;
  SetAreaText(entry.ssid, entry.ssid_len, ssid);
  return entry;
}

// A survey page: byte 0 is the number of pages, byte 1 this page's id, byte 2 the entry count. The
// entries are copied raw after the header, so ScanEntry must be laid out in kScanEntrySize bytes.
std::vector<uint8_t> ScanPage(uint8_t count, uint8_t id, const std::vector<ScanEntry>& entries) {
  std::vector<uint8_t> payload(kScanPageHeaderSize + entries.size() * kScanEntrySize);
  payload[0] = count;
  payload[1] = id;
  payload[2] = static_cast<uint8_t>(entries.size());
  // Skipped for an empty page, whose data() may be null.
  if (!entries.empty()) {
    std::memcpy(payload.data() + kScanPageHeaderSize, entries.data(),
                entries.size() * kScanEntrySize);
  }
  return payload;
}

// Signals -50, -65 and -80 give the strongest-first order north-link, dfs-link, old-wep, with
// signal images 5, 3 and 1 below.
const ScanEntry kWpa2 = AccessPoint(1, "north-link", 149, 6, -50);
const ScanEntry kWep = AccessPoint(2, "old-wep", 36, 1, -80);
const ScanEntry kDfs = AccessPoint(3, "dfs-link", 52, 2, -65);

// Row 0 is the header, so texts are read from row 1.
QStringList Column(const CGridCtrl& grid, int column) {
  QStringList texts;
  for (int row = 1; row < grid.GetRowCount(); ++row) texts << grid.GetItemText(row, column);
  return texts;
}
}  // namespace

class TestBridgeWizard : public QObject {
  Q_OBJECT

  std::unique_ptr<PageTestBed> bed_;
  std::unique_ptr<CBridgeDlg> page_;
  bool wizardOpened_ = false;

  // Walks the rows until RowRecord returns null and matches by MAC text. Returns -1 when the
  // device has no row.
  int RowOf(int n) const {
    for (int row = 1; page_->RowRecord(row); ++row) {
      if (TerminatedText(page_->RowRecord(row)->mac) == DeviceMac(n)) return row;
    }
    return -1;
  }

  // Clicks the device's Bridge picture. `drive` runs once the wizard is open;
  // the wizard is closed afterwards if it is still open, so a failed check
  // inside never leaves the test waiting.
  void OpenWizard(int n, const std::function<void(CBridgeConfigDlg&)>& drive) {
    // Reset first, so a click that shows no wizard leaves it false.
    wizardOpened_ = false;
    // A zero timer fires inside the modal loop that the click starts. When the click opens no
    // dialog, it finds no modal widget and does nothing.
    QTimer::singleShot(0, this, [this, drive] {
      auto* wizard = qobject_cast<CBridgeConfigDlg*>(QApplication::activeModalWidget());
      if (!wizard) return;
      wizardOpened_ = true;
      drive(*wizard);
      // Rejecting ends the modal loop, so ClickCell returns even when drive stopped early on a
      // failed check.
      if (wizard->isVisible()) wizard->reject();
    });
    page_->Grid()->ClickCell(RowOf(n), CBridgeDlg::kOperateColumn);
  }

  // The device answers the survey with these pages; the survey's worker
  // then sees the last one at its next look at the clock.
  void AnswerSurvey(CBridgeConfigDlg& wizard, int n,
                    const std::vector<std::vector<ScanEntry>>& pages) {
    // The survey request is sent by a worker, so this waits until it shows among the sent
    // datagrams.
    QTRY_COMPARE(bed_->Sent(kMsgSiteSurvey).size(), std::size_t(1));
    const auto count = static_cast<uint8_t>(pages.size());
    for (uint8_t id = 0; id < count; ++id) {
      QVERIFY(
          bed_->Feed(EngineSocket::kReply,
                     DeviceDatagram(kMsgSiteSurvey, DeviceMac(n), ScanPage(count, id, pages[id])),
                     IpText(Device(n).ip)));
    }
    // Each try first moves the clock 100 ms. The worker only sees the finished pages when its wait
    // on the clock ends.
    QTRY_VERIFY((bed_->AdvanceClock(100ms), !wizard.SurveyStep()->IsScanning()));
  }

  void Tick(CBridgeConfigDlg& wizard, int row) {
    // Clicking a row's SSID cell toggles its tick.
    wizard.SurveyStep()->Grid()->ClickCell(row, kSurveySsid);
  }

 private slots:
  // Both devices are stored before the page is built and refreshed. ClearSent drops the datagrams
  // of that setup, so each test counts only its own.
  void init() {
    bed_ = std::make_unique<PageTestBed>();
    bed_->AddDevice(Device(kStation));
    bed_->AddDevice(Device(kApSwitch));
    page_ = bed_->MakePage<CBridgeDlg>();
    page_->SetReloadInterval(10);
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    page_->Refresh(1);
    bed_->ClearSent();
  }

  void cleanup() {
    // The page goes first because it holds the bed's services.
    page_.reset();
    bed_.reset();
  }

  void theModeSwitchAtApGetsTheMessageAndNoWizard() {
    // The list says where each switch stands before anyone clicks.
    QCOMPARE(page_->Grid()->GetItemText(0, kModeSwitchColumn), QStringLiteral("Mode switch"));
    QCOMPARE(page_->Grid()->GetItemText(RowOf(kApSwitch), kModeSwitchColumn), QStringLiteral("AP"));
    QCOMPARE(page_->Grid()->GetItemText(RowOf(kStation), kModeSwitchColumn), QStringLiteral("Off"));
    const MessageLog shown;
    OpenWizard(kApSwitch, [](CBridgeConfigDlg&) {});
    // The AP position refuses before any wizard opens, and MessageLog records the message box
    // instead of showing it.
    QVERIFY(!wizardOpened_);
    QCOMPARE(shown.Texts(), QStringList{QStringLiteral(
                                "The Mode Switch is at AP position, please switch it to Off "
                                "position to modify to other operating mode.")});
    QVERIFY(shown.Messages()[0].icon == MessageIcon::kExclamation);
    QCOMPARE(shown.Messages()[0].caption, QStringLiteral("Application"));
    QVERIFY(bed_->Sent().empty());
    // The list is read again all the same.
    QVERIFY(page_->IsReloadPending());
    QTRY_VERIFY(!page_->IsReloadPending());
  }

  void surveyTickSecurityIpAndSaveSendOneBridgeMessage() {
    const MessageLog shown;
    // Records whether automatic refresh was switched off while the wizard was open. The check
    // after the wizard closes requires it to be back on.
    bool refreshOffMeanwhile = false;
    OpenWizard(kStation, [&](CBridgeConfigDlg& wizard) {
      refreshOffMeanwhile = !bed_->services.automaticRefresh;
      CBridgeSearcgAPDlg& survey = *wizard.SurveyStep();
      QCOMPARE(wizard.CurrentStep(), int(CBridgeConfigDlg::kSurveyStep));
      QVERIFY(survey.IsScanning());
      QVERIFY(!survey.Grid()->isVisible());
      QVERIFY(!wizard.BackButton()->isVisible());
      QVERIFY(!wizard.NextButton()->isEnabled());
      // Two pages: kWep and kWpa2 in the first, kDfs in the second.
      AnswerSurvey(wizard, kStation, {{kWep, kWpa2}, {kDfs}});

      // Strongest first, with the table's security texts and the pictures.
      CGridCtrl& grid = *survey.Grid();
      QVERIFY(grid.isVisible());
      QCOMPARE(Column(grid, kSurveySsid), (QStringList{"north-link", "dfs-link", "old-wep"}));
      QCOMPARE(Column(grid, kSurveySecurity),
               (QStringList{"WPA2-PSK/TKIP&AES", "WPA-PSK/AES", "WEP"}));
      QCOMPARE(Column(grid, kSurveyMac),
               (QStringList{"06:aa:00:00:00:01", "06:aa:00:00:00:03", "06:aa:00:00:00:02"}));
      QCOMPARE(grid.Cell(1, kSurveySignal)->image, 5);
      QCOMPARE(grid.Cell(2, kSurveySignal)->image, 3);
      QCOMPARE(grid.Cell(3, kSurveySignal)->image, 1);

      // One tick at most; Next exactly while a row is ticked.
      QVERIFY(!wizard.NextButton()->isEnabled());
      // Ticking the ticked row unticks it. Ticking row 3 and then row 1 leaves only row 1 ticked.
      Tick(wizard, 2);
      QVERIFY(wizard.NextButton()->isEnabled());
      Tick(wizard, 2);
      QVERIFY(!wizard.NextButton()->isEnabled());
      QVERIFY(!grid.GetCheck(2, kSurveySelect));
      Tick(wizard, 3);
      Tick(wizard, 1);
      QVERIFY(grid.GetCheck(1, kSurveySelect));
      QVERIFY(!grid.GetCheck(3, kSurveySelect));
      QVERIFY(wizard.NextButton()->isEnabled());

      // A header click sorts again (the direction turns) and drops the tick.
      grid.ClickCell(0, kSurveyChannel);
      QCOMPARE(Column(grid, kSurveyChannel), (QStringList{"36", "52", "149"}));
      QVERIFY(!wizard.NextButton()->isEnabled());
      grid.ClickCell(0, kSurveyChannel);
      QCOMPARE(Column(grid, kSurveyChannel), (QStringList{"149", "52", "36"}));
      // After the descending sort, row 1 is north-link on channel 149 again.
      Tick(wizard, 1);

      // Security: prefilled from code 6; WPA-PSK has no TKIP&AES.
      wizard.OnNext();
      QCOMPARE(wizard.CurrentStep(), int(CBridgeConfigDlg::kSecurityStep));
      QVERIFY(wizard.BackButton()->isVisible());
      CBridgeSecureDlg& security = *wizard.SecurityStep();
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(security.Key()));
      QCOMPARE(security.Ssid()->text(), QStringLiteral("north-link"));
      QCOMPARE(ChoiceValue(security.Channel()), std::optional<int>(149));
      // Code 6 prefills mode 3 with the TKIP&AES cipher.
      QCOMPARE(ChoiceValue(security.SecurityMode()), std::optional<int>(3));
      QVERIFY(security.CipherButton(kCipherTkipAes)->isChecked());
      QVERIFY(security.CipherButton(kCipherTkipAes)->isEnabled());
      QVERIFY(security.KeyInterval()->isHidden());
      QCOMPARE(security.KeyInterval()->text(), QStringLiteral("0"));
      QVERIFY(security.Message()->isHidden());
      // Choosing mode 2 moves the cipher to AES and disables TKIP&AES. Back at mode 3 the button
      // is enabled again but not checked, so it is checked again by hand.
      security.SecurityMode()->setCurrentIndex(security.SecurityMode()->findData(2));
      QVERIFY(security.CipherButton(kCipherAes)->isChecked());
      QVERIFY(!security.CipherButton(kCipherTkipAes)->isEnabled());
      security.SecurityMode()->setCurrentIndex(security.SecurityMode()->findData(3));
      QVERIFY(security.CipherButton(kCipherTkipAes)->isEnabled());
      security.CipherButton(kCipherTkipAes)->setChecked(true);

      // A 33-byte SSID is refused with the focus on the SSID; then the key.
      security.Ssid()->setText(QString::fromUtf8("十一个中文字符的名字啊"));
      wizard.OnNext();
      QCOMPARE(wizard.CurrentStep(), int(CBridgeConfigDlg::kSecurityStep));
      QCOMPARE(shown.Texts().last(),
               QStringLiteral("SSID maximum allowed 32 bytes, only support combination of "
                              "Chinese, ASCII characters"));
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(security.Ssid()));
      security.Ssid()->setText(QStringLiteral("north-link"));
      // The key is still empty, so the key check is the next to fail.
      wizard.OnNext();
      QCOMPARE(
          shown.Texts().last(),
          QStringLiteral("Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!"));
      security.Key()->setText(QStringLiteral("pass-1234"));
      wizard.OnNext();

      // IP: the device's addresses; an address in use is refused.
      QCOMPARE(wizard.CurrentStep(), int(CBridgeConfigDlg::kIpStep));
      CBridgeIPSetDlg& ip = *wizard.IpStep();
      // The IP step is prefilled from device 20's stored address and gateway.
      QCOMPARE(ip.Address(CBridgeIPSetDlg::kIp)->Text(), QStringLiteral("10.77.1.20"));
      QCOMPARE(ip.Address(CBridgeIPSetDlg::kGateway)->Text(), QStringLiteral("10.77.0.1"));
      ip.Address(CBridgeIPSetDlg::kIp)->SetText(QStringLiteral("10.77.1.21"));
      wizard.OnNext();
      QCOMPARE(shown.Texts().last(),
               QStringLiteral("The ip address is already in use, please respecify!"));
      ip.Address(CBridgeIPSetDlg::kIp)->SetText(QStringLiteral("10.77.1.30"));
      wizard.OnNext();

      // Finish, and Back keeps what was typed.
      QCOMPARE(wizard.CurrentStep(), int(CBridgeConfigDlg::kFinishStep));
      QCOMPARE(wizard.NextButton()->text(), QStringLiteral("Save"));
      QVERIFY(wizard.FinishStep()->isVisible());
      wizard.OnBack();
      QCOMPARE(wizard.NextButton()->text(), QStringLiteral("Next"));
      // Three Backs return to the survey step. The three Nexts after them show each step kept its
      // values.
      wizard.OnBack();
      wizard.OnBack();
      QCOMPARE(wizard.CurrentStep(), int(CBridgeConfigDlg::kSurveyStep));
      QVERIFY(!wizard.BackButton()->isVisible());
      wizard.OnNext();
      QCOMPARE(security.Key()->text(), QStringLiteral("pass-1234"));
      wizard.OnNext();
      QCOMPARE(ip.Address(CBridgeIPSetDlg::kIp)->Text(), QStringLiteral("10.77.1.30"));
      wizard.OnNext();
      // Nothing is sent before Save.
      QVERIFY(bed_->Sent(kMsgSetBridge).empty());
      wizard.OnNext();  // Save
      QVERIFY(!wizard.isVisible());
      QCOMPARE(wizard.result(), int(QDialog::Accepted));
    });
    QVERIFY(wizardOpened_);
    QVERIFY(refreshOffMeanwhile);
    QVERIFY(bed_->services.automaticRefresh);

    // One bridge message, and the survey's results are gone.
    const std::vector<SentDatagram> sent = bed_->Sent(kMsgSetBridge);
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0].Mac(), DeviceMac(kStation));
    // The expected payload is built from the stored record and the settings typed into the wizard.
    ap_info_stu stored{};
    QVERIFY(bed_->Store().GetDevice(DeviceMac(kStation), stored));
    BridgeSettings expected;
    std::copy(std::begin(kWpa2.mac), std::end(kWpa2.mac), expected.accessPoint.begin());
    expected.link = {"north-link", 149, 3, kCipherTkipAes, "pass-1234"};
    expected.ip = BridgeIpBlock({u"10.77.1.30", u"255.255.0.0", u"10.77.0.1", u"", u""});
    QCOMPARE(sent[0].Payload(), BridgePayload(stored, expected));
    std::vector<ScanEntry> left;
    // Saving clears the stored survey results.
    QVERIFY(bed_->Store().GetScanResults(kScanSortMac, 1, left));
    QVERIFY(left.empty());

    // The device's answer shows at the reload.
    QVERIFY(bed_->Answer(DeviceMac(kStation), kMsgSetBridge, 0));
    QTRY_VERIFY(!page_->IsReloadPending());
    page_->RefreshPage();
    QCOMPARE(page_->Grid()->GetItemText(RowOf(kStation), kStatusColumn),
             QStringLiteral("Bridge success"));
  }

  void aWepAccessPointCannotBeJoined() {
    OpenWizard(kStation, [&](CBridgeConfigDlg& wizard) {
      AnswerSurvey(wizard, kStation, {{kWep}});
      Tick(wizard, 1);
      wizard.OnNext();
      CBridgeSecureDlg& security = *wizard.SecurityStep();
      QCOMPARE(wizard.CurrentStep(), int(CBridgeConfigDlg::kSecurityStep));
      // A WEP access point hides the inputs and shows a message. Next stays disabled, and OnNext
      // does not leave the step.
      QVERIFY(security.Message()->isVisible());
      QVERIFY(security.Message()->text().startsWith(
          QStringLiteral("This access point uses WEP security, which cannot be joined here.")));
      QVERIFY(security.Message()->text().contains(QStringLiteral("web page")));
      QVERIFY(!security.Ssid()->isVisible());
      QVERIFY(!security.Key()->isVisible());
      QVERIFY(!wizard.NextButton()->isEnabled());
      wizard.OnNext();
      QCOMPARE(wizard.CurrentStep(), int(CBridgeConfigDlg::kSecurityStep));
      // Another access point can still be chosen.
      wizard.OnBack();
      // The survey step kept its tick, so Next is enabled again.
      QVERIFY(wizard.NextButton()->isEnabled());
      QTest::mouseClick(wizard.CloseButton(), Qt::LeftButton);
    });
    QVERIFY(wizardOpened_);
    QVERIFY(bed_->Sent(kMsgSetBridge).empty());
  }

  void aScanEndsAtItsLimitAndCanBeRepeated() {
    OpenWizard(kStation, [&](CBridgeConfigDlg& wizard) {
      CBridgeSearcgAPDlg& survey = *wizard.SurveyStep();
      QTRY_COMPARE(bed_->Sent(kMsgSiteSurvey).size(), std::size_t(1));
      // A first page, but never the last.
      QVERIFY(
          bed_->Feed(EngineSocket::kReply,
                     DeviceDatagram(kMsgSiteSurvey, DeviceMac(kStation), ScanPage(2, 0, {kDfs})),
                     IpText(Device(kStation).ip)));
      // 29.9 s is just under the 30 s limit. qWait gives the worker time to run, and it must still
      // be scanning.
      bed_->AdvanceClock(29'900ms);
      QTest::qWait(50);
      QVERIFY(survey.IsScanning());
      // The next 100 ms passes the limit, and the scan ends with the one page it got.
      QTRY_VERIFY((bed_->AdvanceClock(100ms), !survey.IsScanning()));
      QCOMPARE(Column(*survey.Grid(), kSurveySsid), QStringList{"dfs-link"});

      // The note stays hidden while the list has rows.
      QVERIFY(survey.Note()->isHidden());
      // Next is greyed until a row is ticked, and says so.
      QVERIFY(!wizard.NextButton()->isEnabled());
      QCOMPARE(wizard.NextButton()->toolTip(),
               QStringLiteral("Tick an access point in the list first"));

      // Scanning again empties the list and asks the device once more.
      Tick(wizard, 1);
      QVERIFY(wizard.NextButton()->toolTip().isEmpty());
      QCOMPARE(survey.ScanButton()->text(), QStringLiteral("Scan"));
      // Scanning again leaves only the header row and sends a second request.
      QTest::mouseClick(survey.ScanButton(), Qt::LeftButton);
      QVERIFY(survey.IsScanning());
      QCOMPARE(survey.Grid()->GetRowCount(), 1);
      QVERIFY(!wizard.NextButton()->isEnabled());
      QTRY_COMPARE(bed_->Sent(kMsgSiteSurvey).size(), std::size_t(2));
      // This time the device finds nothing: the list says so.
      QVERIFY(bed_->Feed(EngineSocket::kReply,
                         DeviceDatagram(kMsgSiteSurvey, DeviceMac(kStation), ScanPage(1, 0, {})),
                         IpText(Device(kStation).ip)));
      QTRY_VERIFY((bed_->AdvanceClock(100ms), !survey.IsScanning()));
      QCOMPARE(survey.Grid()->GetRowCount(), 1);
      QVERIFY(survey.Note()->isVisible());
      QCOMPARE(survey.Note()->text(),
               QStringLiteral("The device found no access point. Press Scan to look again."));
      QTest::mouseClick(wizard.CloseButton(), Qt::LeftButton);
    });
    QVERIFY(wizardOpened_);
    QVERIFY(bed_->Sent(kMsgSetBridge).empty());
  }
};

QTEST_MAIN(TestBridgeWizard)
#include "test_bridge_wizard.moc"
