// The Status page on the page test bed: the search run (what it clears, what
// it sends every third tick, what it locks until it ends), the devices it
// finds over pages, the announced devices after the stored ones, the web page
// and the rename of a row's device, and ticks kept across the search's
// refreshes.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_multi_pages.h"
#include "controls/t_picture.h"
#include "controls/t_static.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/page_ids.h"
#include "pages/status/status_dlg.h"

namespace {
constexpr int kMacColumn = 5;

std::string MacOf(const ap_info_stu& device) { return TerminatedText(device.mac); }

// The first 16 bytes of a datagram from the program to a device.
std::vector<uint8_t> CommandHeader(uint16_t type, uint8_t lastMacByte, uint16_t payloadLength) {
  return {0x86, 0x19, 0, 0,           static_cast<uint8_t>(type),          0, 1, 0, 0x02, 0,
          0,    0,    0, lastMacByte, static_cast<uint8_t>(payloadLength), 0};
}
}  // namespace

class TestStatusSearch : public QObject {
  Q_OBJECT

  static void Rename(CStatusDlg& page, int row, const QString& name) {
    CGridCtrl& grid = *page.Grid();
    grid.ClickCell(row, 2);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid.IsEditing());  // the delegate commits on the next turn of the loop
  }

  static QStringList Macs(const std::vector<DeviceTarget>& selection) {
    QStringList macs;
    for (const DeviceTarget& device : selection) macs << QString::fromStdString(device.mac);
    return macs;
  }

 private slots:
  void searchClearsLocksAndSearchesEveryThirdTick() {
    PageTestBed bed;
    bed.AddDevice(PageTestBed::MakeDevice(1));
    const ap_info_stu announced = PageTestBed::MakeDevice(2);
    bed.AnnounceDevice(announced);
    // Stored from an earlier run but no longer online.
    QVERIFY(bed.Store().UpsertDevice(PageTestBed::MakeDevice(3)));
    auto page = bed.MakePage<CStatusDlg>();
    page->SearchEdit()->setText(QStringLiteral("leftover"));
    bed.ClearSent();

    page->OnSearchButton();
    // The announced device is released and forgotten, then one search goes
    // to the adapter's directed broadcast address.
    const std::vector<SentDatagram> sent = bed.Sent();
    QCOMPARE(sent.size(), std::size_t(2));
    QCOMPARE(sent[0].Header().type, uint16_t(kMsgRelease));
    QCOMPARE(sent[0].Mac(), MacOf(announced));
    QVERIFY(sent[1].search);
    QCOMPARE(sent[1].address, std::string("10.77.255.255"));
    QCOMPARE(sent[1].bytes,
             (std::vector<uint8_t>{0x86, 0x19, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QVERIFY(bed.Engine().CopyAnnounced().empty());
    QCOMPARE(page->StoredTotal(), 1);
    QCOMPARE(page->Grid()->GetRowCount(), 1 + 1);

    QVERIFY(page->IsSearching());
    QVERIFY(page->SearchEdit()->text().isEmpty());
    QVERIFY(page->State().searchText.empty());
    QVERIFY(!page->SearchEdit()->isEnabled());
    QVERIFY(!page->Grid()->isEnabled());
    QVERIFY(!page->PageSizeList()->isEnabled());
    QVERIFY(!page->Animation()->isHidden());
    QCOMPARE(page->SearchButton()->text(), QStringLiteral("Stop"));
    QVERIFY(!bed.services.menuEnabled);
    QVERIFY(!bed.services.automaticRefresh);

    // Devices answer the search; the list shows them at the next third tick.
    for (int n = 4; n <= 6; ++n) bed.AddDevice(PageTestBed::MakeDevice(n));
    for (int tick = 1; tick < CStatusDlg::kSearchTicks; ++tick) {
      bed.ClearSent();
      page->OnSearchTick();
      QCOMPARE(bed.Sent(kMsgDiscover).size(), std::size_t(tick % 3 == 0 ? 1 : 0));
      QCOMPARE(page->Grid()->GetRowCount(), 1 + (tick < 3 ? 1 : 4));
      QVERIFY(page->IsSearching());
    }
    bed.ClearSent();
    page->OnSearchTick();
    QVERIFY(bed.Sent().empty());
    QVERIFY(!page->IsSearching());
    QVERIFY(page->SearchEdit()->isEnabled());
    QVERIFY(page->Grid()->isEnabled());
    QVERIFY(page->PageSizeList()->isEnabled());
    QVERIFY(page->Animation()->isHidden());
    QCOMPARE(page->SearchButton()->text(), QStringLiteral("Search"));
    QCOMPARE(bed.services.menuCalls, (std::vector<bool>{false, true}));
    QCOMPARE(bed.services.automaticRefreshCalls, (std::vector<bool>{false, true}));
  }

  void theTimerRunsTheSearchAndStopEndsItEarly() {
    PageTestBed bed;
    auto page = bed.MakePage<CStatusDlg>();
    page->SetTimerIntervals(1, CStatusDlg::kCommandRefreshMs);
    page->OnSearchButton();
    QTRY_VERIFY(!page->IsSearching());
    QCOMPARE(page->SearchTicks(), CStatusDlg::kSearchTicks);
    QCOMPARE(bed.Sent(kMsgDiscover).size(), std::size_t(1 + 9));

    page->SetTimerIntervals(CStatusDlg::kSearchTickMs, CStatusDlg::kCommandRefreshMs);
    page->OnSearchButton();
    page->OnSearchButton();
    QVERIFY(!page->IsSearching());
    QVERIFY(bed.services.menuEnabled);
    QVERIFY(bed.services.automaticRefresh);
    QCOMPARE(page->SearchButton()->text(), QStringLiteral("Search"));
  }

  void foundDevicesShowOverPages() {
    PageTestBed bed;
    for (int n = 1; n <= 40; ++n) bed.AddDevice(PageTestBed::MakeDevice(n));
    auto page = bed.MakePage<CStatusDlg>();
    page->SetPageSize(15);
    CGridCtrl& grid = *page->Grid();
    QCOMPARE(grid.GetRowCount(), 1 + 15);
    QCOMPARE(page->Paging()->PageCount(), 3);
    QCOMPARE(page->CountText()->text(), QStringLiteral("Online device count:40"));
    for (int row = 1; row <= 15; ++row) QCOMPARE(grid.GetItemText(row, 1), QString::number(row));
    // IP descending.
    QCOMPARE(grid.GetItemText(1, 4), QStringLiteral("10.77.1.40"));
    QCOMPARE(grid.GetItemText(1, 2), QStringLiteral("mast-40"));
    QCOMPARE(grid.GetItemText(1, kMacColumn), QStringLiteral("02:00:00:00:00:28"));
    QCOMPARE(grid.GetItemText(1, 3), QString::fromStdString(ModelText(2)));

    // The paging control's choice goes through the container's route.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const std::vector<int>& labels = page->Paging()->Labels();
    const auto three = std::find(labels.begin(), labels.end(), 3);
    QVERIFY(three != labels.end());
    QTest::mouseClick(page->Paging(), Qt::LeftButton, {},
                      page->Paging()->ButtonRects()[three - labels.begin()].center());
    QCOMPARE(bed.services.pagingMessages,
             (std::vector<CRecordingServices::PagingMessage>{{kStatusPage, 3}}));
    QCOMPARE(page->State().pageNumber, 3);
    QCOMPARE(grid.GetRowCount(), 1 + 10);
    QCOMPARE(grid.GetItemText(1, 1), QStringLiteral("31"));
    QCOMPARE(grid.GetItemText(10, 1), QStringLiteral("40"));
    page->OnPagingMessage(2);
    QCOMPARE(grid.GetItemText(1, 1), QStringLiteral("16"));
  }

  void announcedDevicesFollowTheStoredOnesOnTheLastPage() {
    PageTestBed bed;
    for (int n = 1; n <= 31; ++n) bed.AddDevice(PageTestBed::MakeDevice(n));
    for (int n = 100; n < 116; ++n) bed.AnnounceDevice(PageTestBed::MakeDevice(n));
    auto page = bed.MakePage<CStatusDlg>();
    page->SetPageSize(15);
    CGridCtrl& grid = *page->Grid();
    QCOMPARE(grid.GetItemData(15, 1), int(kStatusOnline));  // page 1 is full
    page->OnPagingMessage(3);
    // One stored row, then as many announced ones as the page has room for.
    QCOMPARE(grid.GetRowCount(), 1 + 15);
    QCOMPARE(page->CountText()->text(), QStringLiteral("Online device count:31"));
    QCOMPARE(grid.GetItemData(1, 1), int(kStatusOnline));
    QCOMPARE(grid.Cell(1, 13)->image, 0);
    for (int row = 2; row <= 15; ++row) {
      QCOMPARE(grid.GetItemData(row, 1), int(kStatusAnnounced));
      QCOMPARE(grid.GetItemText(row, 1), QString::number(30 + row));
      QCOMPARE(grid.Cell(row, 4)->textColour,
               std::optional<QColor>(ToQColor(bed.app.style.TextUnlineColor)));
      QCOMPARE(grid.Cell(row, 13)->image, -1);
      QCOMPARE(page->RowRecord(row)->ap_status, int(kStatusAnnounced));
      // Neither the web page nor the name of an announced device.
      grid.ClickCell(row, 13);
      grid.ClickCell(row, 2);
      QVERIFY(!grid.IsEditable());
    }
    QVERIFY(bed.services.openedUrls.isEmpty());

    // The search text filters the announced devices too: 10.77.1.10 and
    // 10.77.1.100 to 109.
    page->SearchEdit()->setText(QStringLiteral("10.77.1.10"));
    QCOMPARE(page->StoredTotal(), 1);
    QCOMPARE(grid.GetRowCount(), 1 + 1 + 10);
  }

  void operateOpensTheWebPageOfTheRowsDevice() {
    PageTestBed bed;
    for (int n = 1; n <= 3; ++n) bed.AddDevice(PageTestBed::MakeDevice(n));
    auto page = bed.MakePage<CStatusDlg>();
    page->Refresh(1);
    // What the grid shows is not where the address comes from.
    page->Grid()->SetItemText(2, 4, QStringLiteral("192.0.2.99"));
    page->Grid()->ClickCell(2, 13);
    QCOMPARE(bed.services.openedUrls, QList<QUrl>{QUrl(QStringLiteral("http://10.77.1.2"))});
    QVERIFY(!page->Grid()->IsEditable());
  }

  void renameSendsSetNameToTheRowsDeviceAndRefreshes() {
    PageTestBed bed;
    for (int n = 6; n <= 8; ++n) bed.AddDevice(PageTestBed::MakeDevice(n));
    auto page = bed.MakePage<CStatusDlg>();
    page->SetTimerIntervals(CStatusDlg::kSearchTickMs, 10);
    page->Refresh(1);
    CGridCtrl& grid = *page->Grid();
    const int row = 2;  // device 7
    QCOMPARE(page->RowRecord(row)->ip[3], uint8_t(7));
    // Cells that lie about the device: another MAC, a strict-name model
    // (which would refuse the capital letters).
    grid.SetItemText(row, kMacColumn, QStringLiteral("02:00:00:00:00:63"));
    grid.SetItemText(row, 3, QString::fromStdString(ModelText(4)));
    bed.ClearSent();

    Rename(*page, row, QStringLiteral("North-Mast"));
    QCOMPARE(grid.GetItemText(row, 2), QStringLiteral("North-Mast"));
    QVERIFY(page->IsCommandRefreshPending());
    page->WaitForSenders();
    const std::vector<SentDatagram> sent = bed.Sent(kMsgSetName);
    QCOMPARE(sent.size(), std::size_t(1));
    std::vector<uint8_t> expected = CommandHeader(kMsgSetName, 0x07, 33);
    for (char c : std::string("North-Mast")) expected.push_back(static_cast<uint8_t>(c));
    expected.resize(16 + 32);
    expected.push_back(10);
    QCOMPARE(sent[0].bytes, expected);
    QCOMPARE(sent[0].address, std::string(PageTestBed::kAdapterIp));
    QCOMPARE(bed.Engine().PendingCommands().size(), std::size_t(1));
    QVERIFY(bed.Answer("02:00:00:00:00:07", kMsgSetName));
    // The acknowledgement leaves only the request for the device's new report.
    const std::vector<PendingCommand> pending = bed.Engine().PendingCommands();
    QCOMPARE(pending.size(), std::size_t(1));
    QCOMPARE(pending[0].type, uint16_t(kMsgDeviceInfo));

    // The device reports again; the refresh after the command shows it.
    ap_info_stu renamed = PageTestBed::MakeDevice(7);
    SetAreaText(renamed.ap_name, renamed.ap_name_len, "North-Mast");
    renamed.up_time = 90061;
    QVERIFY(bed.Feed(EngineSocket::kReply, ReportOf(renamed), "10.77.1.7"));
    QTRY_VERIFY(!page->IsCommandRefreshPending());
    QCOMPARE(grid.GetItemText(row, 12), QString::fromStdString(UpTimeText(90061)));
    QCOMPARE(grid.GetItemText(row, kMacColumn), QStringLiteral("02:00:00:00:00:07"));

    // Before a refresh a second edit starts from the name the row shows.
    Rename(*page, 1, QStringLiteral("south"));
    page->WaitForSenders();
    bed.ClearSent();
    Rename(*page, 1, QString());
    QCOMPARE(grid.GetItemText(1, 2), QStringLiteral("south"));
    page->WaitForSenders();
    QVERIFY(bed.Sent(kMsgSetName).empty());
  }

  void ticksSurviveTheSearchRefreshes() {
    PageTestBed bed;
    for (int n = 1; n <= 20; ++n) bed.AddDevice(PageTestBed::MakeDevice(n));
    auto page = bed.MakePage<CStatusDlg>();
    page->SetPageSize(15);
    CGridCtrl& grid = *page->Grid();
    grid.ClickCell(2, 0);
    grid.ClickCell(4, 0);
    const QStringList before = Macs(page->CollectSelection());
    QCOMPARE(before, (QStringList{QStringLiteral("02:00:00:00:00:13"),
                                  QStringLiteral("02:00:00:00:00:11")}));
    page->OnSearchButton();
    for (int tick = 1; tick <= 3; ++tick) page->OnSearchTick();
    QCOMPARE(Macs(page->CollectSelection()), before);
    page->OnSearchButton();
    QVERIFY(!page->IsSearching());
    QCOMPARE(Macs(page->CollectSelection()), before);
  }
};

QTEST_MAIN(TestStatusSearch)
#include "test_status_search.moc"
