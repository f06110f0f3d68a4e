// The Reboot and Restore pages on the page test bed: their columns and
// sorting, the questions before anything is sent, the order of the restart
// commands (access points of bridged stations first, the rest 200 ms later on
// the engine's clock), the Status cells that follow the devices during the
// wait, and the search and reload after it. The wait dialog is ticked by the
// test instead of waiting 60 s.

#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "forms/wait_dialog.h"
#include "message_log.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/maintenance/restart_page_dlg.h"
#include "style/style_helpers.h"

namespace {
// Tests the Reboot and Restore pages by building each on a fresh PageTestBed, selecting rows
// through the grid and answering the confirmation through a MessageLog. Each test swaps the wait
// dialog's run for a lambda that checks the datagrams, steps the engine's clock and ticks the
// dialog by hand. Helpers reduce the recorded datagrams to their send times and a count of
// searches. init and cleanup rebuild the bed around every test function, so devices and sent
// datagrams never carry from one test to the next. Inside a runner the order matters: the first
// send is read only after WaitForSleepers, and the later group only after AdvanceClock and
// WaitForSender.
std::vector<long> Times(const std::vector<SentDatagram>& sent) {
  std::vector<long> times;
  times.reserve(sent.size());
  for (const SentDatagram& datagram : sent) times.push_back(static_cast<long>(datagram.at.count()));
  return times;
}

// Counts only the datagrams flagged as searches, so the reboot and reset commands in the same list
// are not counted; an empty list gives 0.
int Searches(const std::vector<SentDatagram>& sent) {
  int searches = 0;
  for (const SentDatagram& datagram : sent) searches += datagram.search ? 1 : 0;
  return searches;
}

// The loop has no cap, so it relies on Tick eventually making IsFinished true; this lets the end
// of a wait, with its last search, run at once inside the runner.
void TickToTheEnd(CWaitDlg& wait) {
  while (!wait.IsFinished()) wait.Tick();
}
}  // namespace

// bed_ is rebuilt before every test function and dropped after it, so every page in a test works
// on the devices that test added.
class TestRestartPages : public QObject {
  Q_OBJECT

  std::unique_ptr<PageTestBed> bed_;

  // Every page a test reads goes through this helper, so the timer intervals and the first fill
  // are set the same way in all tests.
  template <typename Page>
  std::unique_ptr<Page> Page_() {
    auto page = bed_->MakePage<Page>();
    // The status tick interval is the page's own constant; it is set before Refresh so the timers
    // use it from the start.
    page->SetTimerIntervals(CRestartPageDlg::kStatusTickMs, 10);
    // The page is filled once here, so RowOf and ClickCell find rows as soon as the page is
    // returned.
    page->Refresh(1);
    return page;
  }

  // Row 0 is the header, so the scan starts at row 1 and stops at the first row with no record.
  // For example, with devices 20, 15 and 10 shown by IP descending, RowOf(page, 10) returns 3, and
  // a device that is not shown gives -1.
  static int RowOf(const CListPageDlg& page, int n) {
    for (int row = 1; page.RowRecord(row); ++row) {
      if (TerminatedText(page.RowRecord(row)->mac) == DeviceMac(n)) return row;
    }
    return -1;
  }

  // Clicking the header's corner cell selects every row: after it, the pages ask about "the 3
  // selected devices" and SelectedRecords holds 3 entries.
  static void TickAll(CListPageDlg& page) { page.Grid()->ClickCell(0, 0); }

 private slots:
  // Qt Test calls init before each test function and cleanup after it.
  void init() { bed_ = std::make_unique<PageTestBed>(); }
  void cleanup() { bed_.reset(); }

  // The Restore grid has one more column than the Reboot grid, so its Status column is 11 rather
  // than 10; Status is the last column, so the column count is statusColumn + 1.
  void pagesShowTheirColumnsAndSortByThem_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("gridId");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("statusColumn");
    QTest::newRow("reboot") << false << "1128"
                            << "Reboot" << 10;
    QTest::newRow("restore") << true << "1097"
                             << "Restore" << 11;
  }
  void pagesShowTheirColumnsAndSortByThem() {
    QFETCH(bool, restore);
    QFETCH(QString, gridId);
    QFETCH(QString, button);
    QFETCH(int, statusColumn);
    for (int n = 1; n <= 3; ++n) {
      ap_info_stu device = PageTestBed::MakeDevice(n);
      // The power falls as n rises, giving 29, 28 and 27 for devices 1 to 3, so an ascending sort
      // by power reverses the order of the devices.
      device.tx_power = static_cast<uint8_t>(30 - n);
      bed_->AddDevice(device);
    }
    std::unique_ptr<CRestartPageDlg> page;
    if (restore) {
      page = Page_<CRestoreDlg>();
    } else {
      page = Page_<CRebootDlg>();
    }
    // The restart pages decline the container's periodic refresh, so only the page's own status
    // tick rewrites the Status cells during a wait.
    QVERIFY(!page->RefreshesPeriodically());
    CGridCtrl& grid = *page->Grid();
    QCOMPARE(grid.objectName(), gridId);
    QCOMPARE(page->CommandButton()->text(), button);
    QCOMPARE(grid.GetColumnCount(), statusColumn + 1);
    QCOMPARE(grid.GetItemText(0, statusColumn), QStringLiteral("Status"));
    // The first display: by IP, descending; the Status cells in the online colour.
    QCOMPARE(RowOf(*page, 3), 1);
    // Only the Status cell takes the online colour; another cell in the same row, such as column
    // 2, keeps the grid's title text colour.
    QCOMPARE(grid.GetItemText(1, statusColumn), QStringLiteral("Online"));
    QCOMPARE(grid.Cell(1, statusColumn)->textColour, ToQColor(bed_->app.style.TextOnlineColor));
    QCOMPARE(grid.Cell(1, 2)->textColour, ToQColor(bed_->app.style.GridTitleTextColor));

    // Neither the Status column nor the serial numbers sort.
    for (int column : {1, statusColumn}) {
      // Clicking either header leaves the sort on kIpColumn, which is the sort the page starts
      // with.
      grid.ClickCell(0, column);
      QCOMPARE(page->State().sortColumn, CRestartPageDlg::kIpColumn);
    }
    if (restore) {
      QCOMPARE(grid.GetItemText(0, 10), QStringLiteral("Power"));
      grid.ClickCell(0, 10);  // ascending power: device 3 has the least
      QCOMPARE(page->State().sortColumn, 10);
      // With powers 27, 28 and 29, device 3 comes first and device 1 last in the ascending sort.
      QCOMPARE(RowOf(*page, 3), 1);
      QCOMPARE(RowOf(*page, 1), 3);
    }
  }

  void nothingIsSentWithoutTicksOrWhenCancelled() {
    for (int n = 1; n <= 3; ++n) bed_->AddDevice(PageTestBed::MakeDevice(n));
    auto page = Page_<CRebootDlg>();
    bool waited = false;
    // The runner only records that it was reached; replacing it keeps a real wait dialog from
    // running during the test.
    page->SetWaitRunner([&](CWaitDlg&) { waited = true; });
    bed_->ClearSent();
    MessageLog shown;
    // No row is selected yet, so the command stops at the warning and asks nothing.
    page->OnCommandButton();
    QCOMPARE(shown.Texts(), QStringList{QStringLiteral("Please select the devices!")});
    QVERIFY(shown.Messages()[0].icon == MessageIcon::kExclamation);

    shown.Clear();
    TickAll(*page);
    // The next question is answered No, so the command must stop before the wait or any send.
    shown.AnswerNext(false);
    page->OnCommandButton();
    // The question names the devices, not the program.
    QCOMPARE(
        shown.Texts(),
        QStringList{QStringLiteral("Are you sure you want to restart the 3 selected devices?")});
    QVERIFY(shown.Messages()[0].icon == MessageIcon::kQuestion);
    QVERIFY(!waited);
    // The test waits for the sender before reading Sent, so an empty list really means nothing was
    // sent; the refusal also leaves all 3 rows selected.
    page->WaitForSender();
    QVERIFY(bed_->Sent().empty());
    QCOMPARE(page->SelectedRecords().size(), 3u);
  }

  // Station 20 is bridged to access point 10; 15 stands alone. The grid shows
  // them by IP, descending: 20, 15, 10.
  void rebootGoesToTheAccessPointFirstWhileTheStatusCellsFollow() {
    ap_info_stu ap = PageTestBed::MakeDevice(10);
    const uint8_t ssidMac[6] = {0x02, 0, 0, 0, 0xaa, 0x10};
    // The same six bytes go into the access point's ssid_mac and the station's bridge_mac; this
    // match pairs them, so the access point goes out in the first group.
    std::copy(std::begin(ssidMac), std::end(ssidMac), ap.ssid_mac);
    ap_info_stu station = PageTestBed::MakeDevice(20);
    station.work_mode = kWorkModeStation;
    std::copy(std::begin(ssidMac), std::end(ssidMac), station.bridge_mac);
    bed_->AddDevice(ap);
    bed_->AddDevice(station);
    // Device 15 matches neither of the other two, so it goes out with the station after the pause.
    bed_->AddDevice(PageTestBed::MakeDevice(15));
    auto page = Page_<CRebootDlg>();
    // The grid order is checked first because the row numbers read later in the runner depend on
    // it: row 1 is 20, row 2 is 15 and row 3 is 10.
    QCOMPARE(RowOf(*page, 20), 1);
    QCOMPARE(RowOf(*page, 10), 3);
    TickAll(*page);
    bed_->ClearSent();
    MessageLog shown;
    // The question is answered Yes, so the command goes on to the wait runner.
    shown.AnswerNext(true);

    bool waited = false;
    page->SetWaitRunner([&](CWaitDlg& wait) {
      waited = true;
      QCOMPARE(wait.WaitText()->text(), QStringLiteral("Waiting for 3 devices to restart"));
      QCOMPARE(wait.TimeLeft()->text(), QStringLiteral("60 s left"));
      // The dialog counts two ticks per second, so the 60 s wait takes 120 ticks.
      QCOMPARE(wait.TotalTicks(), 120);
      QCOMPARE(wait.SearchesLeft(), 3);
      QVERIFY(page->IsStatusTimerActive());
      // The access point's reboot is out; the others wait for the pause.
      QVERIFY(bed_->WaitForSleepers(1));
      QCOMPARE(SentMacs(bed_->Sent(kMsgReboot)), std::vector<std::string>{DeviceMac(10)});
      // The access point's reply 0 lets the status tick mark row 3 Restarting, while row 1, whose
      // reboot has not been sent, stays Online.
      QVERIFY(bed_->Answer(DeviceMac(10), kMsgReboot, 0));
      page->OnStatusTick();
      QCOMPARE(page->Grid()->GetItemText(3, 10), QStringLiteral("Restarting"));
      QCOMPARE(page->Grid()->GetItemText(1, 10), QStringLiteral("Online"));

      // Moving the engine's clock on by the pause wakes the sender, which then sends the rest in
      // grid order.
      bed_->AdvanceClock(kRestartGroupPause);
      page->WaitForSender();
      const std::vector<SentDatagram> reboots = bed_->Sent(kMsgReboot);
      QCOMPARE(SentMacs(reboots),
               (std::vector<std::string>{DeviceMac(10), DeviceMac(20), DeviceMac(15)}));
      // The times are read from the engine's clock: the access point at 0, and the station and
      // device 15 one pause later, at 200.
      QCOMPARE(Times(reboots), (std::vector<long>{0, 200, 200}));
      QVERIFY(bed_->Answer(DeviceMac(20), kMsgReboot, 0));
      QVERIFY(bed_->Answer(DeviceMac(15), kMsgReboot, 1));  // refused: stays as it was
      page->OnStatusTick();
      QCOMPARE(page->Grid()->GetItemText(1, 10), QStringLiteral("Restarting"));
      // Row 2 is device 15, whose reply 1 leaves its Status as it was.
      QCOMPARE(page->Grid()->GetItemText(2, 10), QStringLiteral("Online"));
      TickToTheEnd(wait);
      // The three searches are the ones the dialog makes before its end; the page adds one more
      // after the wait.
      QCOMPARE(Searches(bed_->Sent()), 3);
    });
    // The runner runs inside OnCommandButton, so by the time this returns, all the checks in the
    // lambda have run.
    page->OnCommandButton();
    QVERIFY(waited);
    QCOMPARE(
        shown.Texts(),
        QStringList{QStringLiteral("Are you sure you want to restart the 3 selected devices?")});
    // After the wait: one more search, and the list reloaded a second later.
    QVERIFY(!page->IsStatusTimerActive());
    QCOMPARE(Searches(bed_->Sent()), 4);
    QVERIFY(page->IsRefreshPending());
    // The reload is scheduled on the event loop, so QTRY keeps processing events until it has
    // happened.
    QTRY_VERIFY(!page->IsRefreshPending());
    // Device 10 was never added to the bed again, so even after the reload its record still
    // carries kStatusRestarting.
    QCOMPARE(page->RowRecord(RowOf(*page, 10))->ap_status, int(kStatusRestarting));
  }

  void restoreResetsUnrelatedDevicesAfterThePauseInGridOrder() {
    // The devices are added in the order 4, 7, 5, so the send order 7, 5, 4 seen later follows the
    // grid's IP-descending order, not the order they were added.
    for (int n : {4, 7, 5}) bed_->AddDevice(PageTestBed::MakeDevice(n));
    auto page = Page_<CRestoreDlg>();
    // One device: the question and the wait speak of it alone.
    page->Grid()->ClickCell(1, 0);
    {
      // This log gets no AnswerNext, and the command ends at the question; the log is kept in its
      // own scope, so it is gone before the next one is made.
      const MessageLog one;
      page->OnCommandButton();  // answered Cancel
      QCOMPARE(one.Texts(), QStringList{QStringLiteral(
                                "Are you sure you want to reset the selected device to its "
                                "factory settings?")});
    }
    // The same row cell is clicked again before TickAll; after that, the question speaks of all 3
    // devices.
    page->Grid()->ClickCell(1, 0);
    TickAll(*page);
    bed_->ClearSent();
    MessageLog shown;
    shown.AnswerNext(true);
    page->SetWaitRunner([&](CWaitDlg& wait) {
      QCOMPARE(wait.WaitText()->text(), QStringLiteral("Waiting for 3 devices to reset"));
      // A reset wait makes 5 searches, not the reboot's 3; the page's final search brings the
      // total to 6.
      QCOMPARE(wait.SearchesLeft(), 5);
      QVERIFY(bed_->WaitForSleepers(1));
      // None of these devices is paired with another, so there is no first group and nothing goes
      // out before the pause.
      QVERIFY(bed_->Sent(kMsgFactoryReset).empty());
      bed_->AdvanceClock(kRestartGroupPause);
      page->WaitForSender();
      const std::vector<SentDatagram> resets = bed_->Sent(kMsgFactoryReset);
      QCOMPARE(SentMacs(resets),
               (std::vector<std::string>{DeviceMac(7), DeviceMac(5), DeviceMac(4)}));
      // All three are sent one pause after the start, at 200, in grid order.
      QCOMPARE(Times(resets), (std::vector<long>{200, 200, 200}));
      QVERIFY(bed_->Answer(DeviceMac(5), kMsgFactoryReset, 0));
      page->OnStatusTick();
      // Row 2 holds device 5, the one that replied 0, and its Status cell shows the text the page
      // uses for a reset.
      QCOMPARE(page->Grid()->GetItemText(2, 11), QStringLiteral("Reseting"));
      TickToTheEnd(wait);
    });
    page->OnCommandButton();
    QCOMPARE(shown.Texts(),
             QStringList{QStringLiteral(
                 "Are you sure you want to reset the 3 selected devices to their factory "
                 "settings?")});
    QCOMPARE(Searches(bed_->Sent()), 6);
  }

  // Four devices, shown by IP descending: 4 comes back, 3 said it restarts
  // and is not back, 2 refuses, 1 does not answer.
  void theEndOfTheWaitSaysHowManyCameBackAndNamesTheOthers() {
    // The four devices are shown by IP descending, 4 to 1, so each gets its own outcome in the
    // summary.
    for (int n = 1; n <= 4; ++n) bed_->AddDevice(PageTestBed::MakeDevice(n));
    auto page = Page_<CRebootDlg>();
    TickAll(*page);
    MessageLog shown;
    shown.AnswerNext(true);
    page->SetWaitRunner([&](CWaitDlg& wait) {
      QVERIFY(bed_->WaitForSleepers(1));
      bed_->AdvanceClock(kRestartGroupPause);
      page->WaitForSender();
      QVERIFY(bed_->Answer(DeviceMac(4), kMsgReboot, 0));
      QVERIFY(bed_->Answer(DeviceMac(3), kMsgReboot, 0));
      // Device 2 replies 1 and device 1 never replies, which gives the two other reasons in the
      // summary.
      QVERIFY(bed_->Answer(DeviceMac(2), kMsgReboot, 1));
      // Device 4 is back: it announces itself and is read afresh.
      bed_->AddDevice(PageTestBed::MakeDevice(4));
      page->OnStatusTick();
      QCOMPARE(page->Grid()->GetItemText(RowOf(*page, 4), 10), QStringLiteral("Online"));
      QCOMPARE(page->Grid()->GetItemText(RowOf(*page, 3), 10), QStringLiteral("Restarting"));
      TickToTheEnd(wait);
    });
    page->OnCommandButton();
    // When the command returns, only the question has been shown; the summary comes later through
    // the event loop, so QTRY waits for it.
    QCOMPARE(shown.Texts().size(), 1);
    QTRY_COMPARE(shown.Texts().size(), 2);
    // The summary gives the count first, then one line for each device that is not back, in grid
    // order, with its MAC, its name and its reason.
    QCOMPARE(shown.Texts()[1],
             QString::fromStdString("1 of 4 devices came back.\n\n" + DeviceMac(3) +
                                    "  mast-3 \u2014 not back yet\n" + DeviceMac(2) +
                                    "  mast-2 \u2014 refused the command\n" + DeviceMac(1) +
                                    "  mast-1 \u2014 did not answer"));
    QVERIFY(shown.Messages()[1].icon == MessageIcon::kExclamation);
    // The summary is selectable, so the user can copy the MACs it lists.
    QVERIFY(shown.Messages()[1].selectable);
    QCOMPARE(page->Grid()->GetItemText(RowOf(*page, 4), 10), QStringLiteral("Online"));

    // All back: said without a warning.
    if (page->SelectedRecords().size() != 4) TickAll(*page);
    // Both the log and its answer are reset, so the second run is counted as if it were the first.
    shown.Clear();
    shown.AnswerNext(true);
    page->SetWaitRunner([&](CWaitDlg& wait) {
      QVERIFY(bed_->WaitForSleepers(1));
      bed_->AdvanceClock(kRestartGroupPause);
      page->WaitForSender();
      for (int n = 1; n <= 4; ++n) {
        QVERIFY(bed_->Answer(DeviceMac(n), kMsgReboot, 0));
        // Every device both replies 0 and announces itself again, so all four count as back.
        bed_->AddDevice(PageTestBed::MakeDevice(n));
      }
      TickToTheEnd(wait);
    });
    page->OnCommandButton();
    QTRY_COMPARE(shown.Texts().size(), 2);
    QCOMPARE(shown.Texts()[1], QStringLiteral("4 of 4 devices came back."));
    // When every device is back, the summary is a single line and carries no icon.
    QVERIFY(shown.Messages()[1].icon == MessageIcon::kNone);
  }
};

QTEST_MAIN(TestRestartPages)
#include "test_restart_pages.moc"
