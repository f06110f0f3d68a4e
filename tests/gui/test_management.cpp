// The Management page and its device management dialog on the page test bed:
// the list's columns, the dialog opened on the clicked device with the
// automatic refresh off, what a save sends (only the changes, in order, with
// the restart flags) and which wait follows, a failing check that sends
// nothing, Cancel, the refresh 2 s after the dialog closes, and the VLAN and
// reboot schedule tabs' controls.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "controls/t_ip_address_ctrl.h"
#include "controls/t_static.h"
#include "forms/management/management_config_dlg.h"
#include "forms/management/time_reboot_dlg.h"
#include "forms/management/vlan_dlg.h"
#include "forms/wireless/wireless_set_dlg.h"
#include "message_log.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/management/management_dlg.h"

namespace {

// Device n of a model, in AP mode on 5 GHz with settings every tab accepts as
// they are, so a save without changes sends nothing.
ap_info_stu ManagedDevice(int n, uint16_t model) {
  // Every field set here is one the tabs check on open and on save; the save tests depend on an
  // untouched dialog finding nothing to send.
  ap_info_stu device = PageTestBed::MakeDevice(n, model);
  device.rf_count = 1;
  device.rf_en = 1;
  device.rf_type = 1;
  device.ssid_rf_type = 1;
  device.ssid_count = 1;
  device.network_mode = 1;  // 11a/n
  device.bandwidth = 0;     // 20 MHz
  device.tx_power_min = 10;
  device.tx_power_max = 27;
  device.vlan_id = 10;
  device.vlan_id_wlan = 20;
  return device;
}

// Keeps the header type of every sent datagram, in send order, so that a whole sequence can be
// compared in one QCOMPARE. Nothing is filtered out, unlike the backup tests' version.
std::vector<uint16_t> Types(const std::vector<SentDatagram>& sent) {
  std::vector<uint16_t> types;
  types.reserve(sent.size());
  for (const SentDatagram& datagram : sent) types.push_back(datagram.Header().type);
  return types;
}

}  // namespace

// Each test starts from a bed with two devices, of models 2 and 10, listed and shown. The members
// below are written from inside the dialog's timer and read after the click returns.
class TestManagement : public QObject {
  Q_OBJECT

  std::unique_ptr<PageTestBed> bed_;
  // The page under test; it is reset before the bed in cleanup.
  std::unique_ptr<CManagementDlg> page_;
  // The restart waits the dialog asked for, in order; they are recorded so that no wait dialog
  // blocks the test.
  std::vector<RestartWait> waits_;
  QStringList waitTexts_;
  // Whether the automatic refresh was off while the dialog was open; it is read inside the timer.
  bool refreshOffMeanwhile_ = false;
  // Set when the expected dialog did not appear, another modal appeared, or the dialog was left
  // open.
  bool unexpected_ = false;

  // Scans from row 1, since row 0 holds the headers, until RowRecord returns null. Gives -1 when
  // device n is not listed.
  int RowOf(int n) const {
    for (int row = 1; page_->RowRecord(row); ++row) {
      if (TerminatedText(page_->RowRecord(row)->mac) == DeviceMac(n)) return row;
    }
    return -1;
  }

  // Clicks device n's Operate cell and runs `act` on the dialog once it is
  // open; the dialog's waits are recorded instead of shown.
  void Operate(int n, std::function<void(CManagementConfigDlg&)> act) {
    // The dialog is reached from a 10 ms timer started before the click, because the checks after
    // ClickCell expect the dialog to be handled by the time it returns.
    auto* poll = new QTimer(this);
    // Counts timer ticks; it is shared so every copy of the lambda sees the same count. 500 ticks
    // at 10 ms gives the dialog about 5 s to appear.
    auto waited = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, this, [this, poll, waited, act = std::move(act)] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* dialog = qobject_cast<CManagementConfigDlg*>(modal)) {
        // The timer is stopped so it does not fire again while `act` spins the event loop, for
        // example in QTRY_VERIFY. deleteLater is used because the timer is deleted from inside its
        // own timeout slot.
        poll->deleteLater();
        poll->stop();
        refreshOffMeanwhile_ = !bed_->services.automaticRefresh;
        dialog->SetWaitShower([this](const RestartWait& wait, const QString& text) {
          waits_.push_back(wait);
          waitTexts_ << text;
        });
        act(*dialog);
        // A dialog the test left open is a failure.
        if (dialog->isVisible()) {
          // Rejecting the dialog lets the click return so that the test can fail instead of
          // hanging.
          unexpected_ = true;
          dialog->reject();
        }
      } else if (modal || ++*waited > 500) {
        poll->deleteLater();
        poll->stop();
        unexpected_ = true;
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
      }
    });
    poll->start(10);
    page_->Grid()->ClickCell(RowOf(n), CManagementDlg::kOperateColumn);
    QVERIFY(!unexpected_);
    QVERIFY(refreshOffMeanwhile_);
    QVERIFY(bed_->services.automaticRefresh);
    // Lets queued sends finish before the caller reads Sent().
    page_->WaitForSender();
  }

 private slots:
  // Model 10 is the KT1000 shown in column 3. The short dialog refresh interval lets the refresh
  // after a dialog closes land within a QTRY timeout.
  void init() {
    bed_ = std::make_unique<PageTestBed>();
    bed_->AddDevice(ManagedDevice(1, 2));
    bed_->AddDevice(ManagedDevice(2, 10));
    page_ = bed_->MakePage<CManagementDlg>();
    page_->SetDialogRefreshInterval(10);
    page_->Refresh(1);
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    // Cleared after the refresh so that only messages sent by the tests are compared.
    bed_->ClearSent();
    waits_.clear();
    waitTexts_.clear();
    unexpected_ = false;
    refreshOffMeanwhile_ = false;
  }

  void cleanup() {
    page_.reset();
    bed_.reset();
  }

  // Column 0 holds the tick boxes, 1 Serial and 11 Operate. Clicking the Serial or Operate header
  // keeps the sort on the IP column and its direction, while column 10 sorts.
  void listsTheDevicesWithBoxesSortingOnlyTheSettings() {
    page_->Refresh(1);
    CGridCtrl& grid = *page_->Grid();
    QCOMPARE(grid.objectName(), QStringLiteral("1018"));
    QCOMPARE(grid.GetColumnCount(), 12);
    QCOMPARE(grid.GetItemText(0, 1), QStringLiteral("Serial"));
    QCOMPARE(grid.GetItemText(0, 11), QStringLiteral("Operate"));
    const int row = RowOf(2);
    QVERIFY(grid.IsCellCheckBox(row, 0));
    QCOMPARE(grid.GetItemText(row, 3), QStringLiteral("KT1000"));
    QCOMPARE(grid.GetItemText(row, 10), QStringLiteral("20"));
    QVERIFY(grid.ImageCount() > 0);
    // The Operate cell draws image 0 from the grid's image list.
    QCOMPARE(grid.Cell(row, 11)->image, 0);
    QVERIFY(!page_->findChild<QWidget*>(QStringLiteral("1003")));  // no Search button

    QCOMPARE(page_->State().sortColumn, CManagementDlg::kIpColumn);
    for (int column : {1, 11}) {
      grid.ClickCell(0, column);
      QCOMPARE(page_->State().sortColumn, CManagementDlg::kIpColumn);
      QVERIFY(page_->State().directionFlag);
    }
    grid.ClickCell(0, 10);
    QCOMPARE(page_->State().sortColumn, 10);
    QVERIFY(bed_->Sent().empty());
  }

  // The wireless tab is current on open. The schedule's hour field stays disabled until Enable is
  // ticked.
  void onlyTheScheduleChangedSendsItAloneWithoutAWait() {
    Operate(1, [](CManagementConfigDlg& dialog) {
      QCOMPARE(dialog.CurrentTab(), CManagementConfigDlg::kWirelessTab);
      QTest::mouseClick(dialog.TabButton(CManagementConfigDlg::kScheduleTab), Qt::LeftButton);
      QVERIFY(dialog.ScheduleTab()->isVisible());
      QVERIFY(!dialog.WirelessTab()->isVisible());
      CTimeRebootDlg& tab = *dialog.ScheduleTab();
      QVERIFY(!tab.Hour()->isEnabled());
      tab.EnableBox()->setChecked(true);
      QVERIFY(tab.Hour()->isEnabled());
      tab.DayBox(0)->setChecked(true);  // Monday
      tab.DayBox(4)->setChecked(true);  // Friday
      tab.Hour()->setText(QStringLiteral("03"));
      tab.Minute()->setText(QStringLiteral("30"));
      QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    });
    const std::vector<SentDatagram> sent = bed_->Sent();
    // Only the schedule message goes out. Monday and Friday give 0x02|0x20 = 0x22, as day 0 maps
    // to 0x02 in the schedule test below. 03:30 gives 3*60+30 = 210.
    QCOMPARE(Types(sent), std::vector<uint16_t>{kMsgSetRebootSchedule});
    QCOMPARE(sent[0].Mac(), DeviceMac(1));
    QCOMPARE(sent[0].Payload(), (std::vector<uint8_t>{1, 0x22, 210, 0}));
    // A schedule change asks for no restart wait.
    QVERIFY(waits_.empty());
  }

  // The VLAN is sent before the address. A single kVlanRestartWait covers both, and its text names
  // the new address.
  void addressAndVlanTogetherRestartOnceAndWaitAMinute() {
    Operate(2, [](CManagementConfigDlg& dialog) {
      dialog.ShowTab(CManagementConfigDlg::kIpTab);
      dialog.IpTab()->AddressControl(CIPSetDlg::kIp)->SetText(QStringLiteral("10.77.1.50"));
      dialog.ShowTab(CManagementConfigDlg::kVlanTab);
      CVlanDlg& vlan = *dialog.VlanTab();
      vlan.EnableBox()->setChecked(true);
      vlan.IdEdit(VlanField::kLan4)->setText(QStringLiteral("44"));
      for (VlanField field : {VlanField::kPvid, VlanField::kLan2, VlanField::kLan3}) {
        vlan.IdEdit(field)->setText(QStringLiteral("7"));
      }
      QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    });
    const std::vector<SentDatagram> sent = bed_->Sent();
    QCOMPARE(Types(sent), (std::vector<uint16_t>{kMsgSetVlan, kMsgSetIp}));
    const std::vector<uint8_t> vlan = sent[0].Payload();
    // 22 bytes is the VLAN payload length for model 10.
    QCOMPARE(vlan.size(), std::size_t(22));  // a KT1000
    QCOMPARE(vlan[0], uint8_t(1));
    QCOMPARE(vlan[8], uint8_t(1));
    QCOMPARE(vlan[16], uint8_t(44));
    const std::vector<uint8_t> ip = sent[1].Payload();
    QCOMPARE(ip[4], uint8_t(50));
    QCOMPARE(ip[21], uint8_t(0));
    QCOMPARE(waits_, std::vector<RestartWait>{kVlanRestartWait});
    QCOMPARE(waitTexts_,
             QStringList{QStringLiteral("Waiting for the device to restart at 10.77.1.50")});
    // Both devices are still online after the address change.
    QCOMPARE(bed_->Engine().OnlineDevices().size(), std::size_t(2));
  }

  // A WLAN id of 0 is outside 1-4094, so the check fails while the wireless tab is showing.
  void anInvalidVlanIdStopsTheSaveAndCancelSendsNothing() {
    const MessageLog shown;
    Operate(1, [&shown](CManagementConfigDlg& dialog) {
      dialog.WirelessTab()->Ssid()->setText(QStringLiteral("link-new"));
      dialog.ShowTab(CManagementConfigDlg::kVlanTab);
      dialog.VlanTab()->EnableBox()->setChecked(true);
      dialog.VlanTab()->IdEdit(VlanField::kWlan)->setText(QStringLiteral("0"));
      dialog.ShowTab(CManagementConfigDlg::kWirelessTab);
      QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
      QCOMPARE(shown.Texts(), QStringList{QStringLiteral("WLAN range:1-4094")});
      // The dialog stays open on the failing tab with every value kept.
      QVERIFY(dialog.isVisible());
      QCOMPARE(dialog.CurrentTab(), CManagementConfigDlg::kVlanTab);
      // QTRY is used because the focus moves to the failing field only after events are processed.
      QTRY_VERIFY(dialog.VlanTab()->IdEdit(VlanField::kWlan)->hasFocus());
      QCOMPARE(dialog.WirelessTab()->Ssid()->text(), QStringLiteral("link-new"));
      QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    QVERIFY(bed_->Sent().empty());
    QVERIFY(waits_.empty());

    // The list is read again once the dialog is closed, saved or not.
    QVERIFY(page_->IsDialogRefreshPending());
    // A third device added after the dialog closed must appear: 4 rows are the header plus three
    // devices. This shows the list was read again.
    bed_->AddDevice(ManagedDevice(3, 2));
    QTRY_COMPARE(page_->Grid()->GetRowCount(), 4);
  }

  // The first Operate also proves that an unchanged save closes the dialog; otherwise Operate
  // flags it as left open.
  void aSaveWithoutChangeSendsNothingAndClosesANewAddressWaitsWithSearches() {
    Operate(1, [](CManagementConfigDlg& dialog) {
      QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    });
    QVERIFY(bed_->Sent().empty());
    QVERIFY(waits_.empty());

    Operate(1, [](CManagementConfigDlg& dialog) {
      dialog.IpTab()->AddressControl(CIPSetDlg::kIp)->SetText(QStringLiteral("10.77.1.60"));
      QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    });
    // An address change alone waits with kAddressChangeWait rather than kVlanRestartWait.
    QCOMPARE(Types(bed_->Sent()), std::vector<uint16_t>{kMsgSetIp});
    QCOMPARE(waits_, std::vector<RestartWait>{kAddressChangeWait});
    QCOMPARE(waitTexts_,
             QStringList{QStringLiteral("Waiting for the device at its new address 10.77.1.60")});
  }

  // A row whose device left the store between the refresh and the click
  // opens the dialog on the all-zero record.
  void aVanishedDeviceOpensEmpty() {
    // The row stays listed because the page is not refreshed after the delete.
    QVERIFY(bed_->Store().DeleteDevice(DeviceMac(1)));
    QString shownIp;
    Operate(1, [&shownIp](CManagementConfigDlg& dialog) {
      shownIp = dialog.IpTab()->AddressControl(CIPSetDlg::kIp)->Text();
      QVERIFY(dialog.WirelessTab()->Ssid()->text().isEmpty());
      QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    QCOMPARE(shownIp, QStringLiteral("0.0.0.0"));
    QVERIFY(bed_->Sent().empty());
  }

  // A device the store cannot read is not opened: the box says why.
  void anUnreadableDeviceIsNotOpened() {
    MessageLog messages;
    // Dropping the table makes the read behind the click fail. The click is made directly, without
    // Operate, since no dialog may open.
    QVERIFY(bed_->Store().ExecuteSql("DROP TABLE ap_info"));
    page_->Grid()->ClickCell(RowOf(1), CManagementDlg::kOperateColumn);
    QCOMPARE(messages.Texts(),
             QStringList{QStringLiteral(
                 "The device cannot be read from the device list: no such table: ap_info")});
    // No dialog opened and nothing was sent.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(bed_->Sent().empty());
  }

  void vlanRowsByModelGreyedOutsideApMode() {
    struct Case {
      uint16_t model;
      std::vector<VlanField> shown;
    };
    // Model 10 shows all six id fields, model 11 four, and model 4 only the manage and WLAN
    // fields.
    const Case cases[] = {
        {10,
         {VlanField::kManage, VlanField::kWlan, VlanField::kPvid, VlanField::kLan2,
          VlanField::kLan3, VlanField::kLan4}},
        {11, {VlanField::kManage, VlanField::kWlan, VlanField::kPvid, VlanField::kLan2}},
        {4, {VlanField::kManage, VlanField::kWlan}},
    };
    for (const Case& c : cases) {
      // Each tab is built alone, with no parent, from the device record.
      CVlanDlg tab(bed_->app, ManagedDevice(5, c.model), nullptr);
      for (int field = 0; field < kVlanFieldCount; ++field) {
        const bool expected =
            std::count(c.shown.begin(), c.shown.end(), static_cast<VlanField>(field)) > 0;
        // Fields a model lacks are hidden.
        QCOMPARE(!tab.IdEdit(VlanField(field))->isHidden(), expected);
        // VLAN is off: every field is greyed until the box is ticked.
        QVERIFY(!tab.IdEdit(VlanField(field))->isEnabled());
      }
      // Only the box is enabled while VLAN is off; ticking it enables the ids.
      QVERIFY(tab.EnableBox()->isEnabled());
      tab.EnableBox()->setChecked(true);
      QVERIFY(tab.IdEdit(VlanField::kManage)->isEnabled());
    }
    CVlanDlg kt1100(bed_->app, ManagedDevice(5, 11), nullptr);
    // On model 11 the LAN2 row is labelled plain "LAN".
    QCOMPARE(kt1100.IdLabel(VlanField::kLan2)->text(), QStringLiteral("LAN"));

    // work_mode 2 is Station mode, in which the box shows the saved state but cannot be changed.
    ap_info_stu station = ManagedDevice(5, 10);
    station.work_mode = 2;
    station.vlan_en = 1;
    CVlanDlg greyed(bed_->app, station, nullptr);
    QVERIFY(greyed.EnableBox()->isChecked());
    QVERIFY(!greyed.EnableBox()->isEnabled());
    QVERIFY(!greyed.IdEdit(VlanField::kManage)->isEnabled());
    // The greyed fields say why.
    QCOMPARE(greyed.EnableBox()->toolTip(), QStringLiteral("The VLAN can be set only in AP mode"));
    QCOMPARE(greyed.IdEdit(VlanField::kManage)->toolTip(),
             QStringLiteral("The VLAN can be set only in AP mode"));
    // A greyed tab saves without error and reports no change, so it never adds a VLAN message.
    VlanSave save;
    QVERIFY(greyed.Save(save));
    QVERIFY(!save.changed);
  }

  void everydayTicksAndGreysEveryDay() {
    // A disabled schedule with day 0 ticked at 90, so the days are greyed until Enable is ticked.
    CTimeRebootDlg tab(bed_->app, RebootSchedule{0, 0x02, 90}, nullptr);
    QVERIFY(!tab.EverydayBox()->isEnabled());
    QVERIFY(!tab.DayBox(0)->isEnabled());
    QCOMPARE(tab.DayBox(0)->toolTip(),
             QStringLiteral("Tick Enable to set the reboot time and days"));
    tab.EnableBox()->setChecked(true);
    QVERIFY(tab.DayBox(0)->toolTip().isEmpty());
    QVERIFY(tab.DayBox(0)->isChecked());
    QVERIFY(tab.DayBox(3)->isEnabled());
    QTest::mouseClick(tab.EverydayBox(), Qt::LeftButton);
    for (int day = 0; day < kWeekDays; ++day) {
      QVERIFY(tab.DayBox(day)->isChecked());
      QVERIFY(!tab.DayBox(day)->isEnabled());
      QCOMPARE(tab.DayBox(day)->toolTip(), QStringLiteral("Every day is ticked"));
    }
    RebootScheduleSave save;
    QVERIFY(tab.Save(save));
    // Everyday sets all seven day bits (0xfe) and enables the schedule, keeping the time of 90.
    QCOMPARE(save.schedule, (RebootSchedule{1, 0xfe, 90}));
    // Unticking Everyday unticks the days and lets them be chosen again.
    QTest::mouseClick(tab.EverydayBox(), Qt::LeftButton);
    QVERIFY(!tab.DayBox(6)->isChecked());
    QVERIFY(tab.DayBox(6)->isEnabled());
    const MessageLog shown;
    // With no day ticked, Save fails and shows why.
    QVERIFY(!tab.Save(save));
    QCOMPARE(shown.Texts(),
             QStringList{QStringLiteral("Please choose the days on which to reboot.")});
  }
};

// QTEST_MAIN creates the QApplication that the widgets and modal dialogs need.
QTEST_MAIN(TestManagement)
#include "test_management.moc"
