// The Upgrade page and its dialog on the page test bed: the selection limits,
// the Type box, the file checks, and the upgrade run second by second on the
// engine's manual clock with a fake file server: only the chosen model is
// sent the file, devices waiting end phase one at once, devices that all
// fail close the dialog, a phase ends once every device has reported, and a
// file that cannot be served, or a server that does not start, is reported. The page follows each
// device in its row.

#include <QComboBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_static.h"
#include "message_log.h"
#include "model/command_payloads.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/file_server.h"
#include "page_test_bed.h"
#include "pages/list_page/device_search_run.h"
#include "pages/maintenance/upgrade_config_dlg.h"
#include "pages/maintenance/upgrade_dlg.h"

namespace {
using namespace std::chrono_literals;

// Grid column that StatusCell reads for a device's status text, such as "Online", "Upgrade wait"
// or "Upgrade fail".
constexpr int kStatusColumn = 8;
// AddDevices gives devices 1 to 3 this model and devices 4 and 5 kModelB, so a selection across
// both shows two entries in the Type box.
constexpr uint16_t kModelA = 3;
constexpr uint16_t kModelB = 5;

// Counts only the datagrams flagged as searches; for example, one click on Search plus nine timed
// searches gives 10.
int Searches(const std::vector<SentDatagram>& sent) {
  int searches = 0;
  for (const SentDatagram& datagram : sent) searches += datagram.search ? 1 : 0;
  return searches;
}

// What the dialog's file servers were asked, across the runs of one test.
struct ServerLog {
  // The fake's methods and Calls() all take this lock, so the log can be touched from more than
  // one thread.
  std::mutex mutex;
  std::vector<std::string> calls;
  // Decides what `running` becomes on each Start; tests set it to false for a server that starts
  // but does not run.
  bool startsRunning = true;
  bool running = false;
  std::string failure;  // the server's own reason when it does not run

  // Returns a copy taken under the lock, so the test can compare it without holding the lock.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

// Records each call as "start <port>" or "stop". Start returns true even when `startsRunning` is
// false, so a failing server shows only through IsRunning and FailureReason, as the two server
// tests need.
class CFakeFileServer final : public CFileServer {
 public:
  explicit CFakeFileServer(std::shared_ptr<ServerLog> log) : log_(std::move(log)) {}
  // The folder is ignored; only the port is logged, which is why the logs read "start 69".
  bool Start(const std::filesystem::path&, int port) override {
    std::lock_guard lock(log_->mutex);
    log_->calls.push_back("start " + std::to_string(port));
    log_->running = log_->startsRunning;
    return true;
  }
  bool IsRunning() override {
    std::lock_guard lock(log_->mutex);
    return log_->running;
  }
  std::string FailureReason() override {
    std::lock_guard lock(log_->mutex);
    // The reason is shown only while the server is not running; while it runs this gives an empty
    // string.
    return log_->running ? std::string() : log_->failure;
  }
  void Stop() override {
    std::lock_guard lock(log_->mutex);
    log_->calls.push_back("stop");
    log_->running = false;
  }

 private:
  std::shared_ptr<ServerLog> log_;
};
}  // namespace

class TestUpgradePage : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> runtime_;
  // Destroyed after page_ in cleanup(), since the page is made by this bed.
  std::unique_ptr<PageTestBed> bed_;
  std::unique_ptr<CUpgradeDlg> page_;
  std::shared_ptr<ServerLog> server_;
  // A 1234-byte file named fw-3.0.bin, written by init(); its name and size are what the upgrade
  // payload at the check below must carry.
  std::filesystem::path firmware_;

  // Devices 1 to 3 are of model A, 4 and 5 of model B; the page lists them
  // by MAC, descending.
  void AddDevices(int count = 5) {
    // With count 11 or 12, every device past 3 is model B. The page lists devices by MAC,
    // descending.
    for (int n = 1; n <= count; ++n) {
      bed_->AddDevice(PageTestBed::MakeDevice(n, n <= 3 ? kModelA : kModelB));
    }
    // Loads page 1 into the grid. ClearSent then drops the datagrams from this setup, so later
    // counts such as Searches start at zero.
    page_->Refresh(1);
    bed_->ClearSent();
  }

  // Checks exactly the rows whose MAC belongs to one of the given device numbers and unchecks
  // every other row, so ticks left by an earlier call do not carry over. The loop stops at the
  // first row with no record.
  void Tick(const std::set<int>& devices) {
    CGridCtrl& grid = *page_->Grid();
    for (int row = 1; page_->RowRecord(row); ++row) {
      const std::string mac = TerminatedText(page_->RowRecord(row)->mac);
      grid.SetCheck(row, 0, std::any_of(devices.begin(), devices.end(), [&](int n) {
                      return DeviceMac(n) == mac;
                    }));
    }
  }

  // Gives an empty string when no row holds device n's MAC.
  QString StatusCell(int n) const {
    for (int row = 1; page_->RowRecord(row); ++row) {
      if (TerminatedText(page_->RowRecord(row)->mac) == DeviceMac(n)) {
        return page_->Grid()->GetItemText(row, kStatusColumn);
      }
    }
    return QString();
  }

  // Opens the dialog for the ticked devices with the test's file and server,
  // and runs `act` on it while it is shown; true when it was opened.
  bool WithDialog(const std::set<int>& devices, const std::function<void(CUpgradeConfigDlg&)>& act,
                  const std::filesystem::path& file = {}) {
    Tick(devices);
    // Stays false when the page refuses to open the dialog, such as with no selection or when the
    // waves question is declined.
    bool opened = false;
    page_->SetDialogRunner([&](CUpgradeConfigDlg& dialog) {
      opened = true;
      // With no file given, the chooser returns the 1234-byte firmware_.
      const QString path = QString::fromStdString((file.empty() ? firmware_ : file).string());
      // NOLINTNEXTLINE(performance-no-automatic-move): the chooser may run again, so a copy
      dialog.SetFileChooser([path](QWidget*) { return path; });
      // Every server the dialog makes writes to the same server_ log, so the calls of all waves in
      // one test add up, as in "start 69", "stop", "start 69", "stop".
      dialog.SetFileServerMaker([log = server_] { return std::make_unique<CFakeFileServer>(log); });
      dialog.show();
      act(dialog);
    });
    page_->OnUpgradeButton();
    return opened;
  }

  // Lets the run's worker do `seconds` seconds, then hands its reports to
  // the dialog.
  static bool Seconds(PageTestBed& bed, int seconds) {
    // Before each one-second step it waits for the worker to sleep, so the clock never moves while
    // the worker is in the middle of a step. It returns false as soon as a wait fails.
    for (int i = 0; i < seconds; ++i) {
      if (!bed.WaitForSleepers(1)) return false;
      bed.AdvanceClock(1s);
    }
    // The final wait and processEvents hand the worker's reports to the dialog. Seconds(bed, 0)
    // does only this part.
    if (!bed.WaitForSleepers(1)) return false;
    QCoreApplication::processEvents();
    return true;
  }

  // OnScan takes the path from the chooser. The yes is queued before OnUpgrade asks "Are you sure
  // you want to upgrade?".
  static void StartUpgrade(CUpgradeConfigDlg& dialog, MessageLog& shown) {
    dialog.OnScan();
    shown.AnswerNext(true);
    dialog.OnUpgrade();
  }

  std::vector<std::filesystem::path> PrivateFolders() const {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    // A missing folder sets `error` and leaves the iterator at its end, so the result is an empty
    // list rather than an exception.
    const std::filesystem::path root =
        std::filesystem::path(runtime_->path().toStdString()) / APP_PROGRAM_NAME;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
      folders.push_back(entry.path());
    }
    return folders;
  }

 private slots:
  // XDG_RUNTIME_DIR points into a fresh folder before the page is made, so the dialog's private
  // folders land where PrivateFolders looks. Each test also gets its own server log.
  void init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
    firmware_ = std::filesystem::path(runtime_->path().toStdString()) / "fw-3.0.bin";
    std::ofstream(firmware_, std::ios::binary) << std::string(1234, 'x');
    bed_ = std::make_unique<PageTestBed>();
    page_ = bed_->MakePage<CUpgradeDlg>();
    // A short reload delay lets QTRY_VERIFY see the pending reload finish within its timeout.
    page_->SetReloadDelay(10);
    server_ = std::make_shared<ServerLog>();
  }
  void cleanup() {
    // Tears down in reverse order of building: the page, then the bed that made it, then the
    // folder holding the firmware.
    page_.reset();
    bed_.reset();
    runtime_.reset();
  }

  // More than ten ticked: the page asks whether to go in waves of ten.
  void upgradeTakesOneToTenDevicesOrAsksForWaves() {
    AddDevices(11);
    QVERIFY(!page_->RefreshesPeriodically());
    MessageLog shown;
    // No device is ticked, so the page shows "Please select the devices!" and opens no dialog.
    QVERIFY(!WithDialog({}, [](CUpgradeConfigDlg&) {}));
    // Declines the waves question, so eleven ticked devices open nothing.
    shown.AnswerNext(false);
    QVERIFY(!WithDialog({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, [](CUpgradeConfigDlg&) {}));
    QCOMPARE(shown.Texts(),
             (QStringList{QStringLiteral("Please select the devices!"),
                          QStringLiteral("More than 10 devices are selected. Upgrade them in "
                                         "waves of 10, stations before their access point?")}));
    QVERIFY(shown.Messages()[0].icon == MessageIcon::kExclamation);
    QVERIFY(shown.Messages()[1].icon == MessageIcon::kQuestion);
    // Exactly ten opens the dialog without any question.
    QVERIFY(WithDialog({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, [](CUpgradeConfigDlg&) {}));
    shown.AnswerNext(true);
    QVERIFY(WithDialog({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, [](CUpgradeConfigDlg&) {}));
    // The acts do nothing, so no upgrade datagram is ever sent.
    QVERIFY(bed_->Sent(kMsgUpgrade).empty());
  }

  // Twelve access points of one model: ten in the first wave, which goes
  // through, two in the second, which fail.
  void twelveDevicesGoInTwoWaves() {
    for (int n = 1; n <= 12; ++n) bed_->AddDevice(PageTestBed::MakeDevice(n, kModelA));
    page_->Refresh(1);
    bed_->ClearSent();
    MessageLog shown;
    // This yes answers the page's waves question. StartUpgrade queues the second yes, for the
    // confirmation, which makes three messages with the final summary.
    shown.AnswerNext(true);
    std::set<int> all;
    for (int n = 1; n <= 12; ++n) all.insert(n);
    QVERIFY(WithDialog(all, [&](CUpgradeConfigDlg& dialog) {
      StartUpgrade(dialog, shown);
      // 12 devices in waves of ten give 2 waves: 10 in the first and 2 in the second.
      QCOMPARE(dialog.Waves(), std::size_t{2});
      QCOMPARE(dialog.StatusLabel()->text(),
               QStringLiteral("Wave 1 of 2: Upgrade file transfer progress"));
      QVERIFY(Seconds(*bed_, 3));
      const std::vector<SentDatagram> first = bed_->Sent(kMsgUpgrade);
      QCOMPARE(first.size(), std::size_t{10});
      for (const SentDatagram& sent : first) {
        // Status 2 reports success, the same value that yields "Upgrade success" elsewhere.
        QVERIFY(bed_->Answer(sent.Mac(), kMsgUpgradeStatus, 2));
        // Back at once from its restart.
        const int n = std::stoi(sent.Mac().substr(15), nullptr, 16);
        bed_->AddDevice(PageTestBed::MakeDevice(n, kModelA));
      }
      // Cleared so that the second wave's upgrade datagrams are counted on their own.
      bed_->ClearSent();
      QVERIFY(Seconds(*bed_, 1));
      // Wave() counts from zero: 1 is the second of the two waves.
      QCOMPARE(dialog.Wave(), std::size_t{1});
      QCOMPARE(dialog.StatusLabel()->text(),
               QStringLiteral("Wave 2 of 2: Upgrade file transfer progress"));
      QVERIFY(Seconds(*bed_, 3));
      const std::vector<SentDatagram> second = bed_->Sent(kMsgUpgrade);
      QCOMPARE(second.size(), std::size_t{2});
      for (const SentDatagram& sent : second) {
        // Status 1 reports failure for both devices of the last wave.
        QVERIFY(bed_->Answer(sent.Mac(), kMsgUpgradeStatus, 1));
      }
      // One more second lets the worker see that every device has reported and end the run.
      bed_->AdvanceClock(1s);
      QTRY_VERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(server_->Calls(),
               (std::vector<std::string>{"start 69", "stop", "start 69", "stop"}));
      QCOMPARE(StatusCell(std::stoi(second[0].Mac().substr(15), nullptr, 16)),
               QStringLiteral("Upgrade fail"));
    }));
    QCOMPARE(shown.Texts().size(), 3);
    // The summary counts 10 of 12 and names each of the 2 failed devices with "the upgrade
    // failed".
    QVERIFY(shown.Texts()[2].startsWith(QStringLiteral("10 of 12 devices were upgraded.\n\n")));
    QCOMPARE(shown.Texts()[2].count(QStringLiteral("the upgrade failed")), 2);
    QVERIFY(shown.Messages()[2].icon == MessageIcon::kExclamation);
  }

  // Search runs the Status page's search: 30 s, a search and page 1 every
  // 3 s, the page and the menu locked meanwhile; Upgrade ends it.
  void searchRunsForThirtySecondsWithTheListLocked() {
    AddDevices();
    // Starting the search clears this text, as the check below confirms.
    page_->SearchEdit()->setText(QStringLiteral("02:00"));
    CDeviceSearchRun& run = page_->SearchRun();
    QCOMPARE(page_->SearchButton()->text(), QStringLiteral("Search"));
    page_->SearchButton()->click();
    QVERIFY(run.IsRunning());
    QCOMPARE(Searches(bed_->Sent()), 1);
    QCOMPARE(page_->SearchButton()->text(), QStringLiteral("Stop"));
    QVERIFY(page_->SearchEdit()->text().isEmpty());
    QVERIFY(!page_->Grid()->isEnabled());
    QVERIFY(!bed_->services.menuEnabled);
    QVERIFY(!bed_->services.automaticRefresh);
    // The ticks up to the one before the last add nine searches to the one sent by the click, and
    // the run is still going.
    for (int tick = 1; tick < CDeviceSearchRun::kTicks; ++tick) run.Tick();
    QCOMPARE(Searches(bed_->Sent()), 1 + 9);
    QVERIFY(run.IsRunning());
    run.Tick();
    QVERIFY(!run.IsRunning());
    QCOMPARE(page_->SearchButton()->text(), QStringLiteral("Search"));
    QVERIFY(page_->Grid()->isEnabled());
    QVERIFY(bed_->services.menuEnabled);
    QVERIFY(bed_->services.automaticRefresh);

    // A new run starts, and opening the dialog stops it and enables the menu again.
    page_->SearchButton()->click();
    QVERIFY(WithDialog({1}, [&](CUpgradeConfigDlg&) { QVERIFY(!run.IsRunning()); }));
    QVERIFY(bed_->services.menuEnabled);
  }

  void typeBoxListsTheModelsAndOnlyBinFilesPass() {
    AddDevices();
    MessageLog shown;
    const std::filesystem::path folder = runtime_->path().toStdString();
    QVERIFY(WithDialog({2, 4, 5}, [&](CUpgradeConfigDlg& dialog) {
      QCOMPARE(dialog.Title()->text(), QStringLiteral("Device upgrade"));
      // Grid order 5, 4, 2: model B first.
      QComboBox& types = *dialog.TypeBox();
      QCOMPARE(types.count(), 2);
      QCOMPARE(types.itemText(0), QString::fromStdString(ModelText(kModelB)));
      QCOMPARE(types.itemData(0).toInt(), int(kModelB));
      QCOMPARE(types.itemData(1).toInt(), int(kModelA));
      QCOMPARE(types.currentIndex(), 0);
      QVERIFY(dialog.PathEdit()->isReadOnly());
      QVERIFY(dialog.StatusLabel()->isHidden());
      QVERIFY(dialog.Progress()->isHidden());

      // With no file chosen this shows "Please select the upgrade file!".
      dialog.OnUpgrade();  // no file yet
      // The files need not exist. "fw.Bin", "fw.bIN" and "fw.bin.txt" are each refused as not
      // .bin, while "fw.BIN" passes and reaches the question, the last of the five messages.
      for (const char* name : {"fw.Bin", "fw.bIN", "fw.bin.txt", "fw.BIN"}) {
        dialog.SetFileChooser(
            [path = QString::fromStdString((folder / name).string())](QWidget*) { return path; });
        dialog.OnScan();
        dialog.OnUpgrade();  // the question is answered Cancel
      }
      QCOMPARE(dialog.PathEdit()->text(), QString::fromStdString((folder / "fw.BIN").string()));
      QVERIFY(!dialog.IsRunning());
      QVERIFY(!dialog.UpgradeButton()->isHidden());
    }));
    const QString notBin = QStringLiteral("Upgrade file is not .bin file!");
    QCOMPARE(shown.Texts(),
             (QStringList{QStringLiteral("Please select the upgrade file!"), notBin, notBin, notBin,
                          QStringLiteral("Are you sure you want to upgrade?")}));
    QVERIFY(shown.Messages()[1].icon == MessageIcon::kExclamation);
    QVERIFY(shown.Messages()[4].icon == MessageIcon::kQuestion);
    // Nothing was confirmed, so no server started and no upgrade was sent.
    QVERIFY(server_->Calls().empty());
    QVERIFY(bed_->Sent(kMsgUpgrade).empty());
    // The dialog closed: a search, and the list again a second later.
    QCOMPARE(Searches(bed_->Sent()), 1);
    QVERIFY(page_->IsReloadPending());
    QTRY_VERIFY(!page_->IsReloadPending());
  }

  void onlyTheChosenModelIsUpgradedAndWaitingDevicesEndPhaseOne() {
    AddDevices();
    MessageLog shown;
    QVERIFY(WithDialog({1, 2, 4}, [&](CUpgradeConfigDlg& dialog) {
      // Index 1 is model A because the grid order 4, 2, 1 lists model B first.
      dialog.TypeBox()->setCurrentIndex(1);  // grid order 4, 2, 1: model A second
      StartUpgrade(dialog, shown);
      QVERIFY(dialog.IsRunning());
      QVERIFY(Seconds(*bed_, 0));
      QCOMPARE(dialog.StatusLabel()->text(), QStringLiteral("Upgrade file transfer progress"));
      QVERIFY(!dialog.StatusLabel()->isHidden());
      // Phase one lasts at most 120 s, one step of the bar per second.
      QCOMPARE(dialog.Progress()->maximum(), 120);
      QVERIFY(dialog.UpgradeButton()->isHidden());
      QVERIFY(!dialog.ScanButton()->isEnabled());
      QCOMPARE(server_->Calls(), std::vector<std::string>{"start 69"});

      QVERIFY(Seconds(*bed_, 3));
      const std::vector<SentDatagram> sent = bed_->Sent(kMsgUpgrade);
      // Only the model A devices, 2 and 1, are sent the file, in grid order. Device 4 stays
      // "Online".
      QCOMPARE(SentMacs(sent), (std::vector<std::string>{DeviceMac(2), DeviceMac(1)}));
      QCOMPARE(sent[0].Payload(), *UpgradePayload("fw-3.0.bin", 1234));
      QCOMPARE(dialog.Progress()->value(), 3);
      QCOMPARE(StatusCell(2), QStringLiteral("Online"));

      // Status 0 from both waiting devices ends phase one at once instead of at 120 s, so queries
      // follow and phase two starts with a 130-step bar.
      QVERIFY(bed_->Answer(DeviceMac(2), kMsgUpgradeStatus, 0));
      QVERIFY(bed_->Answer(DeviceMac(1), kMsgUpgradeStatus, 0));
      QVERIFY(Seconds(*bed_, 1));
      QCOMPARE(SentMacs(bed_->Sent(kMsgUpgradeQuery)),
               (std::vector<std::string>{DeviceMac(2), DeviceMac(1)}));
      QCOMPARE(dialog.Phase(), UpgradePhase::kUpgrading);
      QCOMPARE(dialog.StatusLabel()->text(), QStringLiteral("Firmware upgrading progress"));
      QCOMPARE(dialog.Progress()->maximum(), 130);
      QCOMPARE(dialog.Progress()->value(), 0);
      QCOMPARE(StatusCell(1), QStringLiteral("Upgrade wait"));
      QCOMPARE(StatusCell(2), QStringLiteral("Upgrade wait"));
      QCOMPARE(StatusCell(4), QStringLiteral("Online"));
      // One private folder exists while the run is going, and it is removed when the dialog
      // closes.
      QCOMPARE(PrivateFolders().size(), 1u);

      // Closing ends the run, its server and its private folder.
      dialog.reject();
      QVERIFY(!dialog.IsRunning());
      QCOMPARE(server_->Calls(), (std::vector<std::string>{"start 69", "stop"}));
      QVERIFY(PrivateFolders().empty());
    }));
    // Nothing more was sent after the close: still only the two from phase one.
    QVERIFY(bed_->Sent(kMsgUpgrade).size() == 2u);
    QCOMPARE(shown.Texts(), QStringList{QStringLiteral("Are you sure you want to upgrade?")});
  }

  void devicesThatAllFailCloseTheDialogAfterPhaseOne() {
    AddDevices();
    MessageLog shown;
    QVERIFY(WithDialog({1, 2}, [&](CUpgradeConfigDlg& dialog) {
      StartUpgrade(dialog, shown);
      QVERIFY(Seconds(*bed_, 3));
      // Both devices fail in phase one, so one more second ends the run. No queries are sent, no
      // search runs, and the dialog is accepted.
      QVERIFY(bed_->Answer(DeviceMac(1), kMsgUpgradeStatus, 1));
      QVERIFY(bed_->Answer(DeviceMac(2), kMsgUpgradeStatus, 1));
      QVERIFY(bed_->WaitForSleepers(1));
      bed_->AdvanceClock(1s);
      QTRY_VERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(dialog.Phase(), UpgradePhase::kEnded);
      QVERIFY(bed_->Sent(kMsgUpgradeQuery).empty());
      QCOMPARE(Searches(bed_->Sent()), 0);
      QCOMPARE(StatusCell(1), QStringLiteral("Upgrade fail"));
      QCOMPARE(server_->Calls(), (std::vector<std::string>{"start 69", "stop"}));
      QVERIFY(PrivateFolders().empty());
    }));
  }

  // One device reports success at 25 s, the other fails: the dialog closes
  // then, not at the end of phase two.
  void theDialogClosesOnceEveryDeviceHasReported() {
    AddDevices();
    MessageLog shown;
    QVERIFY(WithDialog({1, 2}, [&](CUpgradeConfigDlg& dialog) {
      StartUpgrade(dialog, shown);
      QVERIFY(Seconds(*bed_, 3));
      QVERIFY(bed_->Answer(DeviceMac(1), kMsgUpgradeStatus, 0));
      QVERIFY(bed_->Answer(DeviceMac(2), kMsgUpgradeStatus, 0));
      QVERIFY(Seconds(*bed_, 1));
      QCOMPARE(dialog.Phase(), UpgradePhase::kUpgrading);
      // 3 + 1 + 21 brings the run to 25 s, when device 1 reports success.
      QVERIFY(Seconds(*bed_, 21));
      QVERIFY(bed_->Answer(DeviceMac(1), kMsgUpgradeStatus, 2));
      QVERIFY(Seconds(*bed_, 1));
      QCOMPARE(StatusCell(1), QStringLiteral("Upgrade success"));
      QVERIFY(dialog.isVisible());
      // The last device's failure ends the run a second later, and the bar is filled to its
      // maximum.
      QVERIFY(bed_->Answer(DeviceMac(2), kMsgUpgradeStatus, 1));
      QVERIFY(bed_->WaitForSleepers(1));
      bed_->AdvanceClock(1s);
      QTRY_VERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(dialog.Progress()->value(), dialog.Progress()->maximum());
      QCOMPARE(StatusCell(2), QStringLiteral("Upgrade fail"));
      QCOMPARE(Searches(bed_->Sent()), 0);
      QCOMPARE(server_->Calls(), (std::vector<std::string>{"start 69", "stop"}));
    }));
  }

  // Devices 3, 2, 1 in grid order: 3 succeeds and restarts, 2 fails, 1 is
  // never heard of again.
  void theEndSaysHowManyWereUpgradedAndNamesTheOthers() {
    AddDevices();
    MessageLog shown;
    QVERIFY(WithDialog({1, 2, 3}, [&](CUpgradeConfigDlg& dialog) {
      StartUpgrade(dialog, shown);
      QVERIFY(Seconds(*bed_, 3));
      QVERIFY(bed_->Answer(DeviceMac(3), kMsgUpgradeStatus, 0));
      QVERIFY(bed_->Answer(DeviceMac(2), kMsgUpgradeStatus, 1));
      QVERIFY(bed_->Answer(DeviceMac(3), kMsgUpgradeStatus, 2));
      // Back at once, and read afresh: "Online" before the next second.
      bed_->AddDevice(PageTestBed::MakeDevice(3, kModelA));
      QVERIFY(Seconds(*bed_, 1));
      QCOMPARE(StatusCell(3), QStringLiteral("Online"));
      // Device 1 keeps phase one going to its end (120 s), then phase two
      // runs out (130 s).
      QVERIFY(Seconds(*bed_, 120 + 130 - 4 - 1));
      QVERIFY(dialog.isVisible());
      bed_->AdvanceClock(1s);
      QTRY_VERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }));
    QCOMPARE(shown.Texts().size(), 2);
    // The summary names the failed device and then the silent one, in grid order 2 then 1, each
    // with its name "mast-n".
    QCOMPARE(shown.Texts()[1],
             QString::fromStdString("1 of 3 devices were upgraded.\n\n" + DeviceMac(2) +
                                    "  mast-2 \u2014 the upgrade failed\n" + DeviceMac(1) +
                                    "  mast-1 \u2014 did not report the end of its upgrade"));
    QVERIFY(shown.Messages()[1].icon == MessageIcon::kExclamation);
  }

  void whatCannotBeServedIsReportedAndNothingIsSent() {
    AddDevices();
    MessageLog shown;
    // A .bin file that does not exist, so the run ends before any server is started.
    const std::filesystem::path gone =
        std::filesystem::path(firmware_).replace_filename("gone.bin");
    QVERIFY(WithDialog(
        {1},
        [&](CUpgradeConfigDlg& dialog) {
          StartUpgrade(dialog, shown);
          // The dialog stays open with Upgrade and Scan usable again and the bar hidden, so
          // another file can be tried.
          QTRY_VERIFY(!dialog.IsRunning());
          QVERIFY(dialog.isVisible());
          QVERIFY(!dialog.UpgradeButton()->isHidden());
          QVERIFY(dialog.ScanButton()->isEnabled());
          QVERIFY(dialog.Progress()->isHidden());
        },
        gone));
    QCOMPARE(shown.Texts().size(), 2);
    QVERIFY2(shown.Texts()[1].startsWith(
                 QStringLiteral("The upgrade file cannot be prepared for the devices: ")),
             qPrintable(shown.Texts()[1]));
    QVERIFY(shown.Texts()[1].contains(QString::fromStdString(gone.string())));
    QVERIFY(server_->Calls().empty());
    QVERIFY(bed_->Sent(kMsgUpgrade).empty());
  }

  void aServerThatDoesNotStartIsReportedAndTheDevicesAreStillTold() {
    AddDevices();
    // Start still returns true, but IsRunning reports false.
    server_->startsRunning = false;
    MessageLog shown;
    QVERIFY(WithDialog({1}, [&](CUpgradeConfigDlg& dialog) {
      StartUpgrade(dialog, shown);
      // At 4 s only the confirmation has been shown; the warning comes with the fifth second.
      QVERIFY(Seconds(*bed_, 4));
      QCOMPARE(shown.Texts().size(), 1);
      QVERIFY(Seconds(*bed_, 1));
      QCOMPARE(shown.Texts().size(), 2);
      QCOMPARE(shown.Texts()[1],
               QStringLiteral(
                   "The upgrade file server did not start: the devices cannot fetch the file!"));
      // Device 1 is still told to upgrade, and the run goes on despite the warning.
      QCOMPARE(SentMacs(bed_->Sent(kMsgUpgrade)), std::vector<std::string>{DeviceMac(1)});
      QVERIFY(dialog.IsRunning());
    }));
    // The dialog went with its run.
    QCOMPARE(server_->Calls().back(), std::string("stop"));
    QVERIFY(PrivateFolders().empty());
  }

  void theServersOwnReasonIsShown() {
    AddDevices();
    server_->startsRunning = false;
    // Appended to the warning after a newline, as the expected text below shows.
    server_->failure = "cannot listen on UDP 10.77.0.1:69: Address already in use";
    MessageLog shown;
    QVERIFY(WithDialog({1}, [&](CUpgradeConfigDlg& dialog) {
      StartUpgrade(dialog, shown);
      QVERIFY(Seconds(*bed_, 5));
    }));
    QCOMPARE(shown.Texts().size(), 2);
    QCOMPARE(shown.Texts()[1],
             QStringLiteral("The upgrade file server did not start: the devices cannot fetch the "
                            "file!\ncannot listen on UDP 10.77.0.1:69: Address already in use"));
  }

  void anEmptyFileIsRefusedBeforeAnythingIsAsked() {
    AddDevices();
    const std::filesystem::path empty =
        std::filesystem::path(runtime_->path().toStdString()) / "empty.bin";
    // Creates a zero-byte file, which OnUpgrade refuses before asking "Are you sure you want to
    // upgrade?".
    std::ofstream(empty).close();
    MessageLog shown;
    QVERIFY(WithDialog(
        {1},
        [&](CUpgradeConfigDlg& dialog) {
          dialog.OnScan();
          dialog.OnUpgrade();
          QVERIFY(!dialog.IsRunning());
          QVERIFY(!dialog.UpgradeButton()->isHidden());
        },
        empty));
    QCOMPARE(shown.Texts(), QStringList{QStringLiteral("The upgrade file is empty!")});
    QVERIFY(server_->Calls().empty());
    QVERIFY(bed_->Sent(kMsgUpgrade).empty());
  }
};

// QTEST_MAIN provides main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestUpgradePage)
#include "test_upgrade_page.moc"
