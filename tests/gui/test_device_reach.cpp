// Why a device cannot be found or reached, on the page test bed (its adapter
// is eth0 with 10.77.0.1/16): the rows of devices outside that subnet marked
// with the reason and a suggested address as their address's tip, the Status
// page's commands refusing them with that reason and sending nothing, the
// note after a search that nothing answered, and the System tool page without
// a network card.

#include <QLineEdit>
#include <QTest>

#include "controls/grid/grid_ctrl.h"
#include "controls/grid/grid_note.h"
#include "message_log.h"
#include "modal_watcher.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/status/status_dlg.h"
#include "pages/system_tool/system_tool_dlg.h"

namespace {

constexpr int kIpColumn = 4;

ap_info_stu DeviceAt(int n, const char* ip, const char* mask, const char* gateway) {
  ap_info_stu device = PageTestBed::MakeDevice(n, 6);  // a model with both switches
  SetIpText(device.ip, ip);
  SetIpText(device.ip_mask, mask);
  SetIpText(device.ip_gateway, gateway);
  return device;
}

QString Outside(const char* suggested) {
  return QStringLiteral(
             "This device is not in the subnet of any network card of this PC, so commands "
             "cannot reach it. Give the PC an address in its subnet (for example %1), then "
             "search again.")
      .arg(QLatin1String(suggested));
}

const QString kNoAnswer = QStringLiteral(
    "No device answered. Check the cable, and that no firewall blocks UDP ports 9785 to 9788.");
const QString kNoCard = QStringLiteral(
    "No physical network card of this PC has an IPv4 address: searches go to 255.255.255.255 "
    "only, and no device can be configured.\nVirtual network cards are left out. To use one, "
    "start the program with HOSTNICS_INCLUDE=name1,name2 (the names of the cards, separated by "
    "commas).");

}  // namespace

class TestDeviceReach : public QObject {
  Q_OBJECT

  std::unique_ptr<PageTestBed> bed_;
  std::unique_ptr<CStatusDlg> page_;

  int RowOfIp(const char* ip) const {
    for (int row = 1; page_->RowRecord(row); ++row) {
      if (IpText(page_->RowRecord(row)->ip) == ip) return row;
    }
    return -1;
  }

  void TickOnly(std::initializer_list<const char*> ips) {
    CGridCtrl& grid = *page_->Grid();
    for (int row = 1; row < grid.GetRowCount(); ++row) grid.SetCheck(row, 0, false);
    for (const char* ip : ips) grid.SetCheck(RowOfIp(ip), 0, true);
  }

 private slots:
  void init() {
    bed_ = std::make_unique<PageTestBed>();
    bed_->AddDevice(PageTestBed::MakeDevice(1, 6));
    bed_->AddDevice(DeviceAt(20, "192.168.5.20", "255.255.255.0", "192.168.5.1"));
    bed_->AddDevice(DeviceAt(21, "192.168.5.253", "255.255.255.0", "192.168.5.1"));
    // Announced only: the engine's answer cannot reach it, so it never reports.
    bed_->AnnounceDevice(DeviceAt(22, "192.168.7.9", "0.0.0.0", "0.0.0.0"));
    page_ = bed_->MakePage<CStatusDlg>();
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    page_->Refresh(1);
    bed_->ClearSent();
  }

  void cleanup() {
    page_.reset();
    bed_.reset();
  }

  void rowsOutsideEverySubnetAreMarkedWithTheReason() {
    CGridCtrl& grid = *page_->Grid();
    QCOMPARE(grid.GetRowCount(), 1 + 4);
    const int reachable = RowOfIp("10.77.1.1");
    const int outside = RowOfIp("192.168.5.20");
    const int announced = RowOfIp("192.168.7.9");
    QVERIFY(reachable > 0 && outside > 0 && announced > 0);

    // A suggestion avoids the devices already known in that subnet (.253).
    QCOMPARE(grid.TipOf(outside, kIpColumn), Outside("192.168.5.252/24"));
    // Without a known mask the suggestion is a /24.
    QCOMPARE(grid.TipOf(announced, kIpColumn), Outside("192.168.7.253/24"));
    QVERIFY(grid.TipOf(reachable, kIpColumn).isEmpty());
    QVERIFY(grid.TipOf(outside, kIpColumn + 1).isEmpty());
    const auto background = [&](int row) { return grid.Cell(row, kIpColumn)->backgroundColour; };
    QVERIFY(background(outside).has_value());
    QCOMPARE(background(announced), background(outside));
    QVERIFY(background(reachable) != background(outside));
    // Only the address is marked.
    QCOMPARE(grid.Cell(outside, kIpColumn + 1)->backgroundColour, background(reachable));

    // The mouse resting on the address shows the reason.
    const QPoint address = grid.visualRect(grid.model()->index(outside - 1, kIpColumn)).center();
    QCOMPARE(grid.TitleTipAt(address), Outside("192.168.5.252/24"));
  }

  void commandsRefuseThemWithTheReasonAndSendNothing() {
    MessageLog shown;
    // A form opening here would be a fault: close it and remember.
    const ModalWatcher forms;
    const QString reason = QStringLiteral("192.168.5.20  02:00:00:00:00:14  mast-20\n\n") +
                           Outside("192.168.5.252/24");

    TickOnly({"10.77.1.1", "192.168.5.20"});
    for (const auto command : {&CStatusDlg::OnSetIpButton, &CStatusDlg::OnSetBridgeButton,
                               &CStatusDlg::OnRvSyncButton}) {
      (page_.get()->*command)();
      QCOMPARE(shown.Messages().size(), std::size_t(1));
      QCOMPARE(shown.Messages()[0].icon, MessageIcon::kExclamation);
      QCOMPARE(shown.Texts()[0], reason);
      shown.Clear();
    }
    page_->WaitForSenders();
    QVERIFY(!forms.Opened());
    QVERIFY(bed_->Sent().empty());

    // Renaming it in place puts the old name back.
    CGridCtrl& grid = *page_->Grid();
    const int row = RowOfIp("192.168.5.20");
    grid.ClickCell(row, 2);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("new-name"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid.IsEditing());
    QCOMPARE(shown.Texts(), QStringList{reason});
    QCOMPARE(grid.GetItemText(row, 2), QStringLiteral("mast-20"));
    page_->WaitForSenders();
    QVERIFY(bed_->Sent().empty());
    QVERIFY(!page_->IsCommandRefreshPending());
  }

  void aSearchThatFindsNothingSaysWhatToCheck() {
    PageTestBed bed;
    auto page = bed.MakePage<CStatusDlg>();
    page->OnSearchButton();
    QVERIFY(page->Note()->isHidden());
    while (page->IsSearching()) page->OnSearchTick();
    QCOMPARE(page->Grid()->GetRowCount(), 1);
    QVERIFY(!page->Note()->isHidden());
    QCOMPARE(page->Note()->text(),
             kNoAnswer + QStringLiteral("\nNetwork cards searched: eth0 (10.77.0.1/16)"));

    // A device that answers later takes the note away with its row.
    bed.AnnounceDevice(PageTestBed::MakeDevice(5));
    page->RefreshPage();
    QCOMPARE(page->Grid()->GetRowCount(), 2);
    QVERIFY(page->Note()->isHidden());

    // A search that finds a device leaves none.
    page->OnSearchButton();
    bed.AddDevice(PageTestBed::MakeDevice(6));
    while (page->IsSearching()) page->OnSearchTick();
    QVERIFY(page->Note()->isHidden());
  }

  // Another program held the device ports when the engine started: a search
  // says so at once, naming the ports, and starts the engine once they are
  // free.
  void aSearchWhileAnotherProgramHoldsThePortsSaysWhich() {
    PageTestBed bed;
    bed.Transport().FailOpen({kAnnouncePort, kReplyPort});
    QVERIFY(!bed.Engine().Start());
    auto page = bed.MakePage<CStatusDlg>();
    const QString portsInUse = QStringLiteral(
        "Another program holds the device ports (UDP 9785, 9788), so this program cannot search "
        "for the devices or reach them.\nEnd that program (another copy of this program or "
        "devicectl, perhaps of another user), then try again.");
    page->OnSearchButton();
    QVERIFY(!page->Note()->isHidden());
    QCOMPARE(page->Note()->text(), portsInUse);
    while (page->IsSearching()) page->OnSearchTick();
    QCOMPARE(page->Note()->text(), portsInUse);

    bed.Transport().AllowOpen();
    page->OnSearchButton();
    QVERIFY(bed.Engine().IsRunning());
    QVERIFY(page->Note()->isHidden());
    page->OnSearchButton();  // stopped early: nothing answered so far
    QVERIFY(page->Note()->text().startsWith(kNoAnswer));
    bed.Engine().Stop();
  }

  void withoutANetworkCardTheNoteSaysSo() {
    PageTestBed bed;
    bed.Adapters().Set({});
    auto page = bed.MakePage<CStatusDlg>();
    page->OnSearchButton();
    page->OnSearchButton();  // stopped early: nothing answered so far
    QCOMPARE(page->Note()->text(), kNoAnswer + QLatin1Char('\n') + kNoCard);

    auto tool = bed.MakePage<CSystemToolDlg>();
    QCOMPARE(tool->Grid()->GetRowCount(), 1);
    QVERIFY(!tool->Note()->isHidden());
    QCOMPARE(tool->Note()->text(), kNoCard);

    bed.Adapters().Set({{"eth0", {{PageTestBed::kAdapterIp, "255.255.0.0"}}}});
    tool->Fill();
    QCOMPARE(tool->Grid()->GetRowCount(), 2);
    QVERIFY(tool->Note()->isHidden());
  }
};

QTEST_MAIN(TestDeviceReach)
#include "test_device_reach.moc"
