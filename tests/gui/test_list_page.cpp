// The device list page on the page test bed, its devices reported through
// the engine: paging and serial numbers, header sorting by the page's keys in
// both directions, the search filter and the count it shows, the header box
// page by page, ticks across refreshes, selections read
// from the rows' records, the Status page's rename check, and the program's
// page services between the page, the menu and the container.

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "app/child_dlg.h"
#include "app/menu_dlg.h"
#include "app/shell_services.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_multi_pages.h"
#include "controls/t_static.h"
#include "message_log.h"
#include "model/device_model.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/page_ids.h"
#include "pages/status/status_dlg.h"
#include "store/sql_management.h"
#include "tests/util/recording_log_sink.h"

namespace {

// Device i: address 10.77.(i % 7 + 1).(i + 1), names and SSIDs in a shuffled
// order, every fifth one a strict-name model.
ap_info_stu MadeDevice(int i) {
  ap_info_stu device{};
  const uint8_t mac[6] = {0x02, 0, 0, 0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
  std::snprintf(device.mac, sizeof device.mac, "%s", MacText(mac).c_str());
  device.ap_type = i % 5 == 0 ? 4 : static_cast<uint16_t>(1 + i % 3);
  device.ap_status = kStatusOnline;
  device.work_mode = static_cast<uint8_t>(i % 3);
  device.up_time = static_cast<uint32_t>((i * 7919) % 100000);
  device.ip[0] = 10;
  device.ip[1] = 77;
  device.ip[2] = static_cast<uint8_t>(i % 7 + 1);
  device.ip[3] = static_cast<uint8_t>(i + 1);
  SetAreaText(device.ap_name, device.ap_name_len, "mast" + std::to_string((i * 13) % 41));
  SetAreaText(device.ssid, device.ssid_len, "link" + std::to_string((i * 17) % 43));
  SetAreaText(device.version, device.version_len, "V2." + std::to_string(i % 4));
  device.channel = static_cast<uint8_t>(1 + i % 11);
  return device;
}

}  // namespace

class TestListPage : public QObject {
  Q_OBJECT

  PageTestBed bed_;

  std::unique_ptr<CStatusDlg> Page(int pageSize) {
    auto page = bed_.MakePage<CStatusDlg>();
    page->SetPageSize(pageSize);
    page->Refresh(1);
    return page;
  }

  static QStringList ColumnTexts(const CGridCtrl& grid, int column) {
    QStringList texts;
    for (int row = 1; row < grid.GetRowCount(); ++row) texts << grid.GetItemText(row, column);
    return texts;
  }

 private slots:
  void initTestCase() {
    for (int i = 0; i < 40; ++i) bed_.AddDevice(MadeDevice(i));
    ap_info_stu quoted = MadeDevice(40);
    SetAreaText(quoted.ap_name, quoted.ap_name_len, "o'brien roof");
    bed_.AddDevice(quoted);
    QCOMPARE(bed_.Engine().Counters().reports_stored, std::size_t(41));
  }

  void pagesSerialsAndCount() {
    auto page = Page(15);
    CGridCtrl& grid = *page->Grid();
    QCOMPARE(grid.GetRowCount(), 1 + 15);
    QCOMPARE(ColumnTexts(grid, 1).first(), QStringLiteral("1"));
    QCOMPARE(ColumnTexts(grid, 1).last(), QStringLiteral("15"));
    QCOMPARE(page->Paging()->PageCount(), 3);
    QCOMPARE(page->CountText()->text(), QStringLiteral("Online device count:41"));

    page->OnPagingMessage(3);
    QCOMPARE(grid.GetRowCount(), 1 + 11);
    QCOMPARE(grid.GetItemText(1, 1), QStringLiteral("31"));
    QCOMPARE(grid.GetItemText(11, 1), QStringLiteral("41"));
    QCOMPARE(page->Paging()->CurrentPage(), 3);
    QCOMPARE(grid.GetItemData(1, 1), int(kStatusOnline));
    QCOMPARE(grid.Cell(1, 13)->image, 0);
    QVERIFY(grid.IsCellCheckBox(1, 0));

    // A new page size starts again at page 1.
    page->SetPageSize(30);
    QCOMPARE(page->State().pageNumber, 1);
    QCOMPARE(grid.GetRowCount(), 1 + 30);
    QCOMPARE(page->Paging()->PageCount(), 2);
  }

  void headerSortsByThePageKeys_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("Location by name") << 2;
    QTest::newRow("Type by model code") << 3;
    QTest::newRow("IP by its number") << 4;
    QTest::newRow("MAC") << 5;
    QTest::newRow("SSID") << 7;
  }
  void headerSortsByThePageKeys() {
    QFETCH(int, column);
    auto page = Page(100);
    CGridCtrl& grid = *page->Grid();
    // The page opens sorted by IP, descending.
    QCOMPARE(grid.SortColumn(), 4);
    QVERIFY(!grid.SortAscending());

    const auto key = [column](const QString& text) -> QVariant {
      switch (column) {
        case 3:
          return static_cast<int>(ModelCode(text.toStdString()));
        case 4: {
          const IpBytes ip = ParseIpText(text.toStdString());
          return static_cast<qulonglong>(IpNumber(ip.data()));
        }
        default:
          return text;
      }
    };
    const auto sortedBy = [&](bool ascending) {
      const QStringList texts = ColumnTexts(grid, column);
      for (int i = 1; i < texts.size(); ++i) {
        const QPartialOrdering order = QVariant::compare(key(texts[i - 1]), key(texts[i]));
        if (order == (ascending ? QPartialOrdering::Greater : QPartialOrdering::Less)) return false;
      }
      return texts.size() == 41;
    };
    grid.ClickCell(0, column);
    QVERIFY(sortedBy(true));
    QVERIFY(grid.SortAscending());
    QCOMPARE(grid.SortColumn(), column);
    grid.ClickCell(0, column);
    QVERIFY(sortedBy(false));
    QVERIFY(!grid.SortAscending());
    // The page's own refresh keeps the order.
    page->RefreshPage();
    QVERIFY(sortedBy(false));
  }

  // The first click on a column sorts it ascending, whatever the column
  // sorted before; the next click on it turns it. Neither the unsortable
  // columns nor the header box (clicked as the mouse does) move the arrow.
  void firstClickOnAColumnSortsItAscending() {
    auto page = Page(100);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    CGridCtrl& grid = *page->Grid();
    const auto sorted = [&grid](int column, bool ascending) {
      return grid.SortColumn() == column && grid.SortAscending() == ascending;
    };
    grid.ClickCell(0, 7);
    QVERIFY(sorted(7, true));
    grid.ClickCell(0, 2);
    QVERIFY(sorted(2, true));
    grid.ClickCell(0, 2);
    QVERIFY(sorted(2, false));
    for (int column : {1, 13}) {
      grid.ClickCell(0, column);
      QVERIFY(sorted(2, false));
    }
    grid.ClickCell(0, 7);
    QVERIFY(sorted(7, true));

    QHeaderView& header = *grid.horizontalHeader();
    const QPoint box(header.sectionViewportPosition(0) + header.sectionSize(0) / 2,
                     header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, box);
    QVERIFY(grid.GetCheck(0, 0));  // every row ticked
    QVERIFY(sorted(7, true));
    QCOMPARE(page->State().sortColumn, 7);
  }

  // A new filter, order or page shows the list from its first row; the
  // periodic refresh keeps the place the user scrolled to.
  void aNewListShowsItsFirstRow() {
    auto page = Page(50);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QScrollBar& bar = *page->Grid()->verticalScrollBar();
    QVERIFY(bar.maximum() > 0);
    const std::function<void()> changes[] = {
        [&] { page->SearchEdit()->setText(QStringLiteral("10.77")); },
        [&] { page->Grid()->ClickCell(0, 5); },
        [&] { page->OnPagingMessage(1); },
        [&] { page->SetPageSize(30); },
    };
    for (const auto& change : changes) {
      bar.setValue(bar.maximum());
      page->RefreshPage();
      QCOMPARE(bar.value(), bar.maximum());
      change();
      QCOMPARE(bar.value(), 0);
    }
  }

  void searchBoxFilters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::newRow("address part") << QStringLiteral("10.77.3.") << 6;  // i % 7 == 2, i < 41
    QTest::newRow("status word") << QStringLiteral("Online") << 41;
    QTest::newRow("quote matched literally") << QStringLiteral("o'bri") << 1;
    QTest::newRow("nothing") << QStringLiteral("no such thing") << 0;
  }
  void searchBoxFilters() {
    QFETCH(QString, text);
    QFETCH(int, rows);
    auto page = Page(15);
    page->OnPagingMessage(3);
    page->SearchEdit()->setText(text);
    QCOMPARE(page->State().pageNumber, 1);
    QCOMPARE(page->StoredTotal(), rows);
    QCOMPARE(page->Grid()->GetRowCount(), 1 + std::min(rows, 15));
    for (const QString& ip : ColumnTexts(*page->Grid(), 4)) {
      if (text.startsWith(QStringLiteral("10."))) QVERIFY(ip.contains(text));
    }
  }

  // While a search text narrows the list, the count says how many of all
  // stored devices it shows.
  void countWithASearchTextSaysOfHowMany() {
    auto page = Page(15);
    page->SearchEdit()->setText(QStringLiteral("10.77.3."));
    QCOMPARE(page->CountText()->text(), QStringLiteral("Online device count:6 of 41"));
    page->SearchEdit()->setText(QStringLiteral("no such thing"));
    QCOMPARE(page->CountText()->text(), QStringLiteral("Online device count:0 of 41"));
    page->SearchEdit()->clear();
    QCOMPARE(page->CountText()->text(), QStringLiteral("Online device count:41"));
  }

  // The header box shows and acts on the rows of the page shown.
  void headerBoxFollowsThePageShown() {
    auto page = Page(15);
    CGridCtrl& grid = *page->Grid();
    const auto ticked = [&] {
      int count = 0;
      for (int row = 1; row < grid.GetRowCount(); ++row) count += grid.GetCheck(row, 0) ? 1 : 0;
      return count;
    };
    QVERIFY(!grid.GetCheck(0, 0));
    grid.ClickCell(0, 0);
    QCOMPARE(ticked(), 15);
    QVERIFY(grid.GetCheck(0, 0));

    // Page 2 has none of page 1's devices: nothing ticked, the box clear.
    page->OnPagingMessage(2);
    QCOMPARE(ticked(), 0);
    QVERIFY(!grid.GetCheck(0, 0));
    grid.ClickCell(0, 0);
    QCOMPARE(ticked(), 15);
    QVERIFY(grid.GetCheck(0, 0));

    // One row cleared clears the box; ticked again by hand, the box follows.
    grid.ClickCell(4, 0);
    QVERIFY(!grid.GetCheck(0, 0));
    grid.ClickCell(0, 0);  // a box that is clear ticks the whole page
    QCOMPARE(ticked(), 15);
    grid.ClickCell(4, 0);
    grid.ClickCell(4, 0);
    QVERIFY(grid.GetCheck(0, 0));
    page->RefreshPage();
    QVERIFY(grid.GetCheck(0, 0));
    grid.ClickCell(0, 0);
    QCOMPARE(ticked(), 0);
    QVERIFY(!grid.GetCheck(0, 0));

    // The last page holds 11 rows; a page without rows never shows ticked.
    page->OnPagingMessage(3);
    grid.ClickCell(0, 0);
    QCOMPARE(ticked(), 11);
    QVERIFY(grid.GetCheck(0, 0));
    page->SearchEdit()->setText(QStringLiteral("no such thing"));
    QVERIFY(!grid.GetCheck(0, 0));
    grid.ClickCell(0, 0);
    QVERIFY(!grid.GetCheck(0, 0));
  }

  void ticksSurviveARefresh() {
    auto page = Page(15);
    CGridCtrl& grid = *page->Grid();
    const QString kept = grid.GetItemText(2, 5);
    grid.ClickCell(2, 0);
    grid.ClickCell(5, 0);
    grid.ClickCell(5, 0);  // a second click clears it again
    page->RefreshPage();
    QVERIFY(grid.GetCheck(2, 0));
    QVERIFY(!grid.GetCheck(5, 0));
    QCOMPARE(page->CollectSelection().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(page->CollectSelection()[0].mac), kept);

    // Sorted the other way the device is no longer listed, and its tick goes.
    grid.ClickCell(0, 4);
    QVERIFY(page->CollectSelection().empty());
    grid.ClickCell(0, 4);
    QVERIFY(page->CollectSelection().empty());

    // The header box ticks every row, then clears them.
    grid.ClickCell(0, 0);
    QCOMPARE(page->CollectSelection().size(), std::size_t(15));
    QVERIFY(grid.GetCheck(0, 0));
    grid.ClickCell(0, 0);
    QVERIFY(page->CollectSelection().empty());
  }

  void renameChecksTheNameByModel_data() {
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString strictMessage = QStringLiteral(
        "Device name maximum allowed 32 bytes, only support combination of Chinese, lowercase "
        "letters, 0-9 numbers");
    const QString otherMessage = QStringLiteral(
        "Device name maximum allowed 32 bytes, only support combination of Chinese, ASCII "
        "characters");
    QTest::newRow("strict model, a blank") << true << QStringLiteral("north mast") << strictMessage;
    QTest::newRow("strict model, a comma") << true << QStringLiteral("north,mast") << strictMessage;
    QTest::newRow("other model, too long")
        << false << QString(33, QLatin1Char('a')) << otherMessage;
    QTest::newRow("other model, not ASCII") << false << QStringLiteral("caf\u00e9") << otherMessage;
    QTest::newRow("empty: old name back, no message") << false << QString() << QString();
  }
  void renameChecksTheNameByModel() {
    QFETCH(bool, strict);
    QFETCH(QString, name);
    QFETCH(QString, message);
    auto page = Page(100);
    const MessageLog warnings;
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    CGridCtrl& grid = *page->Grid();
    int row = 1;
    while (DeviceModelNamed(grid.GetItemText(row, 3).toStdString()).strictNames != strict) ++row;
    const QString old = grid.GetItemText(row, 2);

    grid.ClickCell(row, 2);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid.IsEditing());  // the delegate commits on the next turn of the loop
    QCOMPARE(grid.GetItemText(row, 2), old);
    QCOMPARE(warnings.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) QVERIFY(warnings.Messages()[0].icon == MessageIcon::kExclamation);
    QVERIFY(!page->IsCommandRefreshPending());
    QCOMPARE(grid.GetRowHeight(row), 48);
  }

  void selectionsAndTicksComeFromTheRowsRecords() {
    auto page = Page(15);
    CGridCtrl& grid = *page->Grid();
    const ap_info_stu shown = *page->RowRecord(2);
    grid.ClickCell(2, 0);
    grid.ClickCell(5, 0);
    // Cells that no longer say what the device is.
    for (int column : {3, 4, 5}) grid.SetItemText(2, column, QStringLiteral("10.0.0.1"));

    const std::vector<DeviceTarget> selection = page->CollectSelection();
    QCOMPARE(selection.size(), std::size_t(2));
    QCOMPARE(selection[0].ip, IpText(shown.ip));
    QCOMPARE(selection[0].mac, TerminatedText(shown.mac));
    QCOMPARE(selection[0].model, shown.ap_type);
    ap_info_stu stored{};
    QVERIFY(bed_.Store().GetDevice(selection[0].mac, stored));
    const std::vector<ap_info_stu> records = page->SelectedRecords();
    QCOMPARE(AreaText(records[0].ssid, records[0].ssid_len),
             AreaText(stored.ssid, stored.ssid_len));
    QCOMPARE(records[0].up_time, stored.up_time);
    // A filter sees whole records.
    const std::vector<ap_info_stu> matching = page->SelectedRecords(
        [&](const ap_info_stu& record) { return record.up_time == shown.up_time; });
    QCOMPARE(matching.size(), std::size_t(1));

    page->RefreshPage();
    QCOMPARE(grid.GetItemText(2, 5), QString::fromStdString(selection[0].mac));
    QVERIFY(grid.GetCheck(2, 0));
    QVERIFY(grid.GetCheck(5, 0));
    QVERIFY(!page->RowRecord(0));
    QVERIFY(!page->RowRecord(grid.GetRowCount()));
  }

  // What a test shapes in a device's record reaches the store and the rows
  // through the device's own datagrams.
  void shapedDevicesReachTheRows() {
    PageTestBed bed;
    ap_info_stu accessPoint = PageTestBed::MakeDevice(1, 6);
    const uint8_t ssidMac[6] = {0x02, 0xaa, 0, 0, 0, 1};
    std::copy(std::begin(ssidMac), std::end(ssidMac), accessPoint.ssid_mac);
    accessPoint.tdmaEn = 1;
    ap_info_stu station = PageTestBed::MakeDevice(2, 6);
    station.work_mode = kWorkModeStation;
    std::copy(std::begin(ssidMac), std::end(ssidMac), station.bridge_mac);
    station.bridge_transparent = 1;
    station.secure_mode = 3;
    SetAreaText(station.ap_name, station.ap_name_len, "station \u00e9");
    bed.AddDevice(accessPoint);
    bed.AddDevice(station);
    QVERIFY(bed.Store().HasBridgedStations(TerminatedText(accessPoint.mac)));
    QVERIFY(!bed.Store().HasBridgedStations(TerminatedText(station.mac)));

    auto page = bed.MakePage<CStatusDlg>();
    page->Refresh(1);
    // 10.77.1.2 first, with the access point it is bridged to.
    const ap_info_stu& shownStation = *page->RowRecord(1);
    QCOMPARE(TerminatedText(shownStation.mac), TerminatedText(station.mac));
    QCOMPARE(shownStation.work_mode, station.work_mode);
    QVERIFY(std::equal(std::begin(ssidMac), std::end(ssidMac), shownStation.bridge_mac));
    QCOMPARE(shownStation.bridge_transparent, uint8_t(1));
    QCOMPARE(shownStation.secure_mode, uint8_t(3));
    const ap_info_stu& shownAccessPoint = *page->RowRecord(2);
    QVERIFY(std::equal(std::begin(ssidMac), std::end(ssidMac), shownAccessPoint.ssid_mac));
    QCOMPARE(page->Grid()->GetItemText(1, 2), QStringLiteral("station \u00e9"));
    QCOMPARE(page->Grid()->GetItemText(2, 11), QStringLiteral("On"));
  }

  // The program's page services: a search locks the real menu and the
  // container's automatic refresh, and a paging choice comes back through
  // the container.
  void theShellServicesReachTheMenuAndTheContainer() {
    QList<QUrl> opened;
    CShellServices shell(bed_.Engine(), bed_.Store(), [&](const QUrl& url) { opened << url; });
    CMenuDlg menu(bed_.app, nullptr);
    CChildDlg container(
        bed_.app,
        [&](int id, QWidget* parent) -> QWidget* {
          return id == kStatusPage ? new CStatusDlg(bed_.app, shell, parent) : nullptr;
        },
        nullptr);
    shell.Attach(&menu, &container);
    auto* page = static_cast<CStatusDlg*>(container.Page(kStatusPage));
    page->OnSearchButton();
    QVERIFY(!container.AutomaticRefresh());
    QVERIFY(!menu.Button(kManagementPage)->isEnabled());
    for (int tick = 0; tick < CStatusDlg::kSearchTicks; ++tick) page->OnSearchTick();
    QVERIFY(!page->IsSearching());
    QVERIFY(container.AutomaticRefresh());
    QVERIFY(menu.Button(kManagementPage)->isEnabled());

    page->SetPageSize(15);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    const std::vector<int>& labels = page->Paging()->Labels();
    const auto at = std::find(labels.begin(), labels.end(), 3);
    QVERIFY(at != labels.end());
    const QPoint centre = page->Paging()->ButtonRects()[at - labels.begin()].center();
    QTest::mouseClick(page->Paging(), Qt::LeftButton, {}, centre);
    QCOMPARE(page->State().pageNumber, 3);
    QCOMPARE(page->Grid()->GetItemText(1, 1), QStringLiteral("31"));

    page->Grid()->ClickCell(1, 13);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://") +
                                      QString::fromStdString(IpText(page->RowRecord(1)->ip)))});

    // Detached, the shell calls reach nothing.
    shell.Attach(nullptr, nullptr);
    shell.EnableMenuButtons(false);
    shell.SetAutomaticRefresh(false);
    shell.SendPagingMessage(kStatusPage, 1);
    QVERIFY(menu.Button(kManagementPage)->isEnabled());
    QVERIFY(container.AutomaticRefresh());
    QCOMPARE(page->State().pageNumber, 3);
  }

  // A list that cannot be read stays empty and says why, once however often
  // the page refreshes; the log keeps it too.
  void withoutADatabaseThePageSaysWhyOnce() {
    MessageLog messages;
    auto log = std::make_shared<CRecordingLogSink>();
    const CLogSinkScope logged(log);
    CSqlManagement unopened(std::filesystem::path("/nonexistent-directory") / "data.db");
    QVERIFY(!unopened.IsOpen());
    CRecordingServices services(bed_.Engine(), unopened);
    CStatusDlg page(bed_.app, services, nullptr);
    page.Refresh(1);
    page.Refresh(1);
    QCOMPARE(page.Grid()->GetRowCount(), 1);
    const QString reason = QStringLiteral(
        "cannot open the database \"/nonexistent-directory/data.db\": unable to open database "
        "file (No such file or directory)");
    QCOMPARE(messages.Texts(),
             QStringList{QStringLiteral("The device list cannot be read: ") + reason});
    QVERIFY(log->Has(LogLevel::kWarning, "cannot read the device list: " + reason.toStdString()));
  }
};

QTEST_MAIN(TestListPage)
#include "test_list_page.moc"
