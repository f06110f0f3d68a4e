// The Status page's Set IP, Set Bridge and RV-SYNC on the page test bed: which
// ticked devices a command takes (by model and operation mode, from the
// rows' records), the forms driven while they are open, the datagrams each
// command sends byte by byte and in grid order, and the list after the
// devices answered.

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "controls/t_ip_address_ctrl.h"
#include "forms/ip_settings/ip_set_multi_dlg.h"
#include "forms/switches/switch_set_multi_dlg.h"
#include "message_log.h"
#include "modal_watcher.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/status/status_dlg.h"

namespace {
constexpr int kTransparentBridgeColumn = 10;
constexpr int kRvSyncColumn = 11;

// Devices 10 to 12 have both switches, 13 (a strict-name model) neither, 14
// only the transparent bridge; 15 has both by its model, but its operation
// mode has no transparent bridge.
ap_info_stu Device(int n) {
  static const std::map<int, uint16_t> kModels = {{10, 6}, {11, 8}, {12, 9},
                                                  {13, 4}, {14, 2}, {15, 6}};
  ap_info_stu device = PageTestBed::MakeDevice(n, kModels.at(n));
  if (n == 15) device.work_mode = 5;
  return device;
}

}  // namespace

class TestStatusCommands : public QObject {
  Q_OBJECT

  std::unique_ptr<PageTestBed> bed_;
  std::unique_ptr<CStatusDlg> page_;

  // Ticks exactly the rows of the given devices.
  void Tick(const std::set<int>& devices) {
    page_->Refresh(1);
    std::set<std::string> macs;
    for (int n : devices) macs.insert(DeviceMac(n));
    CGridCtrl& grid = *page_->Grid();
    for (int row = 1; row < grid.GetRowCount(); ++row) {
      grid.SetCheck(row, 0, macs.count(TerminatedText(page_->RowRecord(row)->mac)) != 0);
    }
  }

  int RowOf(int n) const {
    for (int row = 1; page_->RowRecord(row); ++row) {
      if (TerminatedText(page_->RowRecord(row)->mac) == DeviceMac(n)) return row;
    }
    return -1;
  }

  // Runs `act` on the form of type Form once it is open; a form of another
  // type, or none within 5 s, is a failure and is closed.
  template <typename Form>
  void WhenOpen(std::function<void(Form&)> act) {
    auto* poll = new QTimer(this);
    auto waited = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, this, [this, poll, waited, act] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* form = qobject_cast<Form*>(modal)) {
        poll->deleteLater();
        poll->stop();
        act(*form);
      } else if (modal || ++*waited > 500) {
        poll->deleteLater();
        poll->stop();
        unexpected_ = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      }
    });
    poll->start(10);
  }
  bool unexpected_ = false;

 private slots:
  void init() {
    bed_ = std::make_unique<PageTestBed>();
    for (int n = 10; n <= 15; ++n) bed_->AddDevice(Device(n));
    page_ = bed_->MakePage<CStatusDlg>();
    page_->SetTimerIntervals(CStatusDlg::kSearchTickMs, 10);
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    bed_->ClearSent();
    unexpected_ = false;
  }

  void cleanup() {
    page_.reset();
    bed_.reset();
  }

  void commandsNeedTickedConfigurableDevices() {
    const MessageLog shown;
    // A form opening here would be a fault: close it and remember.
    const ModalWatcher forms;
    Tick({});
    page_->OnSetIpButton();
    page_->OnSetBridgeButton();
    page_->OnRvSyncButton();
    Tick({13});  // neither switch
    page_->OnSetBridgeButton();
    Tick({13, 14});  // no RV-SYNC on either
    page_->OnRvSyncButton();
    Tick({13, 15});  // no transparent bridge in that operation mode
    page_->OnSetBridgeButton();
    QVERIFY(!forms.Opened());
    QCOMPARE(page_->Grid()->GetItemText(RowOf(15), kTransparentBridgeColumn),
             QStringLiteral("N/A"));
    const QString configurable = QStringLiteral("Please select configurable devices!");
    QCOMPARE(shown.Texts(), (QStringList{QStringLiteral("Please select the devices!"), configurable,
                                         configurable, configurable, configurable, configurable}));
    for (const ShownMessage& message : shown.Messages()) {
      QVERIFY(message.icon == MessageIcon::kExclamation);
    }
    QVERIFY(bed_->Sent().empty());
  }

  void rvSyncSendsSetTdmaToEveryCapableDeviceAndRefreshes() {
    Tick({10, 11, 12, 14, 15});  // 14 has no RV-SYNC and is left out
    bool shownOff = false;
    bool refreshOffMeanwhile = false;
    WhenOpen<CRvsyncenSetMultiDlg>([&](CRvsyncenSetMultiDlg& form) {
      shownOff = form.DisableButton()->isChecked();
      refreshOffMeanwhile = !bed_->services.automaticRefresh;
      QTest::mouseClick(form.EnableButton(), Qt::LeftButton);
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    });
    page_->OnRvSyncButton();
    QVERIFY(!unexpected_);
    QVERIFY(shownOff);
    QVERIFY(refreshOffMeanwhile);
    QVERIFY(bed_->services.automaticRefresh);
    page_->WaitForSenders();

    const std::vector<SentDatagram> sent = bed_->Sent(kMsgSetTdma);
    QCOMPARE(SentMacs(sent), (std::vector<std::string>{DeviceMac(15), DeviceMac(12), DeviceMac(11),
                                                       DeviceMac(10)}));
    for (const SentDatagram& datagram : sent) {
      QCOMPARE(datagram.Header().addressed, uint8_t(1));
      QCOMPARE(datagram.Header().length, uint16_t(12));
      QCOMPARE(datagram.Payload(), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    QVERIFY(bed_->Sent(kMsgSetTransparentBridge).empty());

    // The devices acknowledge; device 10 reports its new mode, which the
    // refresh after the command shows.
    for (int n : {15, 12, 11, 10}) QVERIFY(bed_->Answer(DeviceMac(n), kMsgSetTdma));
    // Each acknowledgement leaves only the request for the device's new report.
    for (const PendingCommand& pending : bed_->Engine().PendingCommands())
      QCOMPARE(pending.type, uint16_t(kMsgDeviceInfo));
    ap_info_stu switched = Device(10);
    switched.tdmaEn = 1;
    QVERIFY(bed_->Feed(EngineSocket::kReply, ReportOf(switched), "10.77.1.10"));
    QTRY_COMPARE(page_->Grid()->GetItemText(RowOf(10), kRvSyncColumn), QStringLiteral("On"));
    QCOMPARE(page_->Grid()->GetItemText(RowOf(11), kRvSyncColumn), QStringLiteral("Off"));
  }

  void setBridgeSendsToTheDevicesWithTheSwitchInGridOrder() {
    Tick({13, 14, 11, 15});
    // What a cell shows does not decide: the record does.
    page_->Grid()->SetItemText(RowOf(14), kTransparentBridgeColumn, QStringLiteral("N/A"));
    WhenOpen<CBridgeSetMultiDlg>([](CBridgeSetMultiDlg& form) {
      QTest::mouseClick(form.EnableButton(), Qt::LeftButton);
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    });
    page_->OnSetBridgeButton();
    QVERIFY(!unexpected_);
    page_->WaitForSenders();
    const std::vector<SentDatagram> sent = bed_->Sent(kMsgSetTransparentBridge);
    QCOMPARE(SentMacs(sent), (std::vector<std::string>{DeviceMac(14), DeviceMac(11)}));
    for (const SentDatagram& datagram : sent) {
      QCOMPARE(datagram.Payload(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
  }

  void cancelledSwitchFormSendsNothing() {
    Tick({10});
    WhenOpen<CBridgeSetMultiDlg>([](CBridgeSetMultiDlg& form) {
      QTest::mouseClick(form.EnableButton(), Qt::LeftButton);
      QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    });
    page_->OnSetBridgeButton();
    QVERIFY(!unexpected_);
    page_->WaitForSenders();
    QVERIFY(bed_->Sent().empty());
  }

  // Three devices and two usable addresses: the question says so; OK sends
  // to the first two in grid order, Cancel sends nothing and keeps the form
  // open with what was typed.
  void aShortRangeIsAskedAboutFirst() {
    Tick({10, 11, 12});
    MessageLog shown;
    QString cancelledFirst, cancelledLast;
    bool openAfterCancel = false;
    WhenOpen<CIpsetMutilDlg>([&](CIpsetMutilDlg& form) {
      form.SetTickInterval(1);
      form.FirstAddress()->SetText(QStringLiteral("10.77.4.1"));
      form.LastAddress()->SetText(QStringLiteral("10.77.4.2"));
      shown.AnswerNext(false);
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
      openAfterCancel = form.isVisible() && !form.IsSending() && form.SaveButton()->isEnabled();
      cancelledFirst = form.FirstAddress()->Text();
      cancelledLast = form.LastAddress()->Text();
      page_->WaitForSenders();
      QVERIFY(bed_->Sent(kMsgSetIp).empty());
      shown.AnswerNext(true);
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    });
    page_->OnSetIpButton();
    QVERIFY(!unexpected_);
    QVERIFY(openAfterCancel);
    QCOMPARE(cancelledFirst, QStringLiteral("10.77.4.1"));
    QCOMPARE(cancelledLast, QStringLiteral("10.77.4.2"));
    const QString question = QStringLiteral(
        "The range holds 2 usable addresses for 3 devices; the last 1 will not be changed. "
        "Continue?");
    QCOMPARE(shown.Texts(), (QStringList{question, question}));
    QVERIFY(shown.Messages()[0].icon == MessageIcon::kQuestion);
    page_->WaitForSenders();
    const std::vector<SentDatagram> sent = bed_->Sent(kMsgSetIp);
    QCOMPARE(SentMacs(sent), (std::vector<std::string>{DeviceMac(12), DeviceMac(11)}));
    QCOMPARE(sent[0].Payload()[4], uint8_t(1));
    QCOMPARE(sent[1].Payload()[4], uint8_t(2));
  }

  // Devices 13 to 15 hold .13 to .15: the range passes over them, and a
  // ticked device keeps its own address. One device is refused another's
  // address and may keep its own.
  void setIpGivesNoDeviceAnAddressAnotherHolds() {
    Tick({10, 11, 12});
    const MessageLog shown;
    WhenOpen<CIpsetMutilDlg>([&](CIpsetMutilDlg& form) {
      form.SetTickInterval(1);
      form.FirstAddress()->SetText(QStringLiteral("10.77.1.12"));
      form.LastAddress()->SetText(QStringLiteral("10.77.1.18"));
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    });
    page_->OnSetIpButton();
    QVERIFY(!unexpected_);
    QVERIFY(shown.Texts().isEmpty());
    page_->WaitForSenders();
    std::vector<SentDatagram> sent = bed_->Sent(kMsgSetIp);
    QCOMPARE(SentMacs(sent),
             (std::vector<std::string>{DeviceMac(12), DeviceMac(11), DeviceMac(10)}));
    QCOMPARE(sent[0].Payload()[4], uint8_t(12));
    QCOMPARE(sent[1].Payload()[4], uint8_t(16));
    QCOMPARE(sent[2].Payload()[4], uint8_t(17));

    bed_->ClearSent();
    Tick({14});
    bool refusedAndOpen = false;
    WhenOpen<CIpsetMutilDlg>([&](CIpsetMutilDlg& form) {
      form.SetTickInterval(1);
      form.FirstAddress()->SetText(QStringLiteral("10.77.1.13"));
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
      refusedAndOpen = form.isVisible() && !form.IsSending();
      form.FirstAddress()->SetText(QStringLiteral("10.77.1.14"));
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    });
    page_->OnSetIpButton();
    QVERIFY(!unexpected_);
    QVERIFY(refusedAndOpen);
    QCOMPARE(shown.Texts(),
             QStringList{QStringLiteral("The ip address is already in use, please respecify!")});
    page_->WaitForSenders();
    sent = bed_->Sent(kMsgSetIp);
    QCOMPARE(SentMacs(sent), std::vector<std::string>{DeviceMac(14)});
    QCOMPARE(sent[0].Payload()[4], uint8_t(14));
  }

  // A last address the check refuses is named as such, gets the focus, and
  // nothing is asked or sent.
  void aBadLastAddressIsNamedAndFocused_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("message");
    QTest::newRow("invalid") << QStringLiteral("10.77.4.0") << QStringLiteral("10.77.0.1")
                             << QStringLiteral("The last ip address is invalid!");
    QTest::newRow("below the first")
        << QStringLiteral("10.77.3.1") << QStringLiteral("10.77.0.1")
        << QStringLiteral("The last ip address must be higher than the first ip address!");
    QTest::newRow("the gateway")
        << QStringLiteral("10.77.4.9") << QStringLiteral("10.77.4.9")
        << QStringLiteral("The last ip address and gateway address cannot be the same!");
    QTest::newRow("another subnet")
        << QStringLiteral("10.78.0.9") << QStringLiteral("10.77.0.1")
        << QStringLiteral("The last ip address and gateway address are not in the same subnet!");
  }
  void aBadLastAddressIsNamedAndFocused() {
    QFETCH(QString, last);
    QFETCH(QString, gateway);
    QFETCH(QString, message);
    Tick({10, 11});
    const MessageLog shown;
    bool focused = false;
    WhenOpen<CIpsetMutilDlg>([&](CIpsetMutilDlg& form) {
      form.FirstAddress()->SetText(QStringLiteral("10.77.4.1"));
      form.LastAddress()->SetText(last);
      form.Gateway()->SetText(gateway);
      form.FirstAddress()->Field(2)->setFocus();
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
      // The form's focus, which the keyboard reaches once its window is active.
      focused = form.focusWidget() == form.LastAddress()->Field(0);
      form.reject();
    });
    page_->OnSetIpButton();
    QVERIFY(!unexpected_);
    QCOMPARE(shown.Texts(), QStringList{message});
    QVERIFY(focused);
    page_->WaitForSenders();
    QVERIFY(bed_->Sent(kMsgSetIp).empty());
  }

  void setIpGivesConsecutiveAddressesAcrossA255Boundary() {
    Tick({10, 11, 12});
    const MessageLog shown;  // a range that holds enough asks nothing
    QString firstShown;
    WhenOpen<CIpsetMutilDlg>([&](CIpsetMutilDlg& form) {
      firstShown = form.FirstAddress()->Text();
      form.SetTickInterval(1);
      form.FirstAddress()->SetText(QStringLiteral("10.77.3.254"));
      form.LastAddress()->SetText(QStringLiteral("10.77.4.2"));
      QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    });
    page_->OnSetIpButton();  // returns when the form's progress is over
    QVERIFY(!unexpected_);
    QCOMPARE(firstShown, QStringLiteral("10.77.1.12"));  // the first ticked row's device
    QVERIFY(shown.Texts().isEmpty());
    page_->WaitForSenders();

    // One address each in grid order, .255 and .0 left out; the rest of the
    // block is the form's, and the device restarts its network.
    const std::vector<SentDatagram> sent = bed_->Sent(kMsgSetIp);
    QCOMPARE(SentMacs(sent),
             (std::vector<std::string>{DeviceMac(12), DeviceMac(11), DeviceMac(10)}));
    const uint8_t addresses[][4] = {{10, 77, 3, 254}, {10, 77, 4, 1}, {10, 77, 4, 2}};
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const uint8_t* a = addresses[i];
      QCOMPARE(sent[i].Payload(),
               (std::vector<uint8_t>{1, a[0], a[1], a[2], a[3], 255, 255, 0, 0, 10, 77,
                                     0, 1,    0,    0,    0,    0,   0,   0, 0, 0,  1}));
    }
    // The form's three searches went through the engine.
    QCOMPARE(bed_->Sent(kMsgDiscover).size(), std::size_t(3));

    // Each device answers from its old address and reports from its new one.
    const char* newIps[] = {"10.77.3.254", "10.77.4.1", "10.77.4.2"};
    const int moved[] = {12, 11, 10};
    for (int i = 0; i < 3; ++i) {
      const ap_info_stu before = Device(moved[i]);
      QVERIFY(bed_->Feed(EngineSocket::kReply,
                         DeviceDatagram(kMsgSetIp, DeviceMac(moved[i]), std::vector<uint8_t>(22)),
                         IpText(before.ip)));
      ap_info_stu after = before;
      const IpBytes ip = ParseIpText(newIps[i]);
      std::copy(ip.begin(), ip.end(), after.ip);
      bed_->AddDevice(after);
    }
    page_->RefreshPage();
    QCOMPARE(page_->StoredTotal(), 6);
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(page_->Grid()->GetItemText(RowOf(moved[i]), 4), QString::fromLatin1(newIps[i]));
    }
  }
};

QTEST_MAIN(TestStatusCommands)
#include "test_status_commands.moc"
