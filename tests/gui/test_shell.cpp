// The program shell: one copy per user, which a second start brings to the
// front, the main window with its menu, the container's refresh rule, the
// tray fallback, the help addresses, the wait dialog's ticks and the system
// tool page.

#include <sys/types.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <map>

#include "app/address_opener.h"
#include "app/application_dlg.h"
#include "app/install_help_dlg.h"
#include "app/menu_dlg.h"
#include "app/page_factory.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/scroll_bitmap_wnd.h"
#include "controls/t_button_picture.h"
#include "forms/wait_dialog.h"
#include "message_log.h"
#include "page_test_bed.h"
#include "pages/container_page.h"
#include "pages/page_ids.h"
#include "pages/status/status_dlg.h"
#include "pages/system_tool/system_tool_dlg.h"
#include "style/application_app.h"
#include "util/single_instance.h"

namespace {

// Tests the main window, its container and menu, the single-instance lock, the handling of
// signals, the address opener, the install help page, the wait dialog and the system tool page.
// Most window tests build a CApplicationDlg from TestApp and a page factory from Options; the
// factory fills the container with CountingPage objects, which count refreshes and record paging
// messages, so the refresh rule and the delivery of paging messages can be read from them. The
// tests that start a process run the built program on the offscreen platform with a temporary
// XDG_RUNTIME_DIR, so its lock and database stay in the test's folder. The wait dialog tests call
// Tick by hand instead of waiting in real time.
class CountingPage : public CTDialog, public CContainerPage {
 public:
  CountingPage(QWidget* parent, bool periodic) : CTDialog(parent), periodic_(periodic) {}
  void RefreshPage() override { ++refreshes; }
  void OnPagingMessage(int page) override { pagingMessages.push_back(page); }
  bool RefreshesPeriodically() const override { return periodic_; }
  const bool periodic_;
  int refreshes = 0;
  std::vector<int> pagingMessages;
};

// The skin comes from the source tree's resources; the version text is the one windowLayout
// expects to find in the menu label.
CApplicationApp TestApp() {
  CApplicationApp app;
  app.skin = BuildSkinPaths(SOURCE_DIR "/resources/Skin", 1033);
  app.versionText = QStringLiteral("V1.0.0.0");
  return app;
}

// Every adapter gets the same six-byte hardware address, which systemToolRows expects to see as
// "00:1b:21:aa:0f:9c"; each IP is given the mask 255.255.255.0.
CFakeAdapterSource::Adapter Adapter(const char* name, const char* description,
                                    std::initializer_list<const char*> ips) {
  CFakeAdapterSource::Adapter adapter{
      name, {}, 1, description, {0x00, 0x1b, 0x21, 0xaa, 0x0f, 0x9c}};
  for (const char* ip : ips) adapter.addresses.emplace_back(ip, "255.255.255.0");
  return adapter;
}

}  // namespace

class TestShell : public QObject {
  Q_OBJECT
 private:
  CApplicationApp app_ = TestApp();
  // Maps each page id to the CountingPage the factory last made for it; Options clears the map, so
  // every window starts with a fresh set.
  std::map<int, CountingPage*> pages_;

  MainWindowOptions Options(bool tray, std::function<void(const QUrl&)> openUrl = {}) {
    pages_.clear();
    // The install help and system tool pages are not made here; for those the factory returns
    // null, while every other id gets a CountingPage, whose refresh flag follows the rule below.
    return MainWindowOptions{tray, std::move(openUrl), [this](int id, QWidget* parent) -> QWidget* {
                               if (id == kInstallHelpPage || id == kSystemToolPage) return nullptr;
                               // The pages that follow a command's progress
                               // decline the periodic refresh.
                               const bool periodic =
                                   id != kRebootPage && id != kUpgradePage && id != kRestorePage;
                               return pages_[id] = new CountingPage(parent, periodic);
                             }};
  }

 private slots:
  // The program itself: while another copy holds the lock it ends at once,
  // silently, before it opens a window or a socket.
  void secondCopyEndsSilently() {
    QTemporaryDir runtime;
    // The lock is kept under XDG_RUNTIME_DIR, so pointing it at a temporary folder keeps the test
    // apart from any running copy; the child process inherits the variable through
    // systemEnvironment.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // This process holds the lock for the whole test, so the program started next finds it taken.
    const CSingleInstanceLock first;
    QVERIFY(first.IsHeld());
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(APPLICATION_PATH), {});
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Nothing is written to either stream, which is what makes the ending silent.
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
  }

  // SIGTERM, SIGINT and SIGHUP end the program as its close button does: it
  // exits with status 0 and leaves no scratch database behind.
  void signalEndsTheProgramLikeClosingIt_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
  }
  void signalEndsTheProgramLikeClosingIt() {
    QFETCH(int, signalNumber);
    // The test is skipped unless it runs as root and unshare can be found.
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) {
      QSKIP("needs root and unshare: the program runs in a network namespace of its own");
    }
    QTemporaryDir runtime;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    program.setProcessEnvironment(environment);
    // unshare runs the program in its own process.
    program.start(QStringLiteral("unshare"),
                  {QStringLiteral("--net"), QStringLiteral(APPLICATION_PATH)});
    // The program is started with unshare --net, so it gets a network namespace of its own.
    QVERIFY(program.waitForStarted());
    const QString database = runtime.filePath(QStringLiteral(APP_PROGRAM_NAME "/data.db"));
    // The scratch database appearing under the runtime folder shows that the program is up; the
    // test waits up to 10 s for it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(database), 10000);

    // The signal goes to the process that QProcess started.
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // A clean exit removes the scratch database, just as closing the window does.
    QVERIFY(!QFile::exists(database));
  }

  // Two real copies: the first comes up and hides, as into the notification
  // area; a second start brings its window back and ends by itself.
  void secondStartShowsTheRunningWindow() {
    QTemporaryDir runtime;
    const QString shownFile = runtime.filePath(QStringLiteral("shown"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("APP_REPORT_SHOWN"), shownFile);
    environment.insert(QStringLiteral("APP_HIDE_WHEN_SHOWN"), QStringLiteral("1"));
    // Counts the "shown\n" lines in the file named by APP_REPORT_SHOWN; while that file cannot be
    // opened, the count is 0.
    const auto shownCount = [&shownFile] {
      QFile file(shownFile);
      return file.open(QIODevice::ReadOnly) ? file.readAll().count("shown\n") : 0;
    };

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(APPLICATION_PATH), {});
    // The first copy must show itself once before the second is started, so that the second finds
    // the lock taken.
    QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, 15000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(APPLICATION_PATH), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The second start makes the first copy show itself again, so the count reaches 2 while the
    // first copy keeps running.
    QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 2, 5000);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    // If terminate is not obeyed within 5 s, the process is killed, so no copy outlives the test.
    if (!first.waitForFinished(5000)) first.kill();
  }

  void windowLayout() {
    CApplicationDlg window(app_, Options(false));
    // The size and geometries come from the skin that TestApp loads.
    QCOMPARE(window.size(), QSize(1056, 674));
    QCOMPARE(window.Menu()->geometry(), QRect(0, 158, 137, 527));
    QCOMPARE(window.Container()->geometry(), QRect(137, 86, 915, 605));
    QCOMPARE(window.findChild<CTButtonPicture*>(QStringLiteral("1000"))->toolTip(),
             QStringLiteral("Close"));
    QCOMPARE(window.findChild<CTButtonPicture*>(QStringLiteral("1002"))->toolTip(),
             QStringLiteral("Min"));
    QCOMPARE(window.findChild<CTButtonPicture*>(QStringLiteral("1001"))->toolTip(),
             QStringLiteral("Info"));
    QCOMPARE(window.Menu()->findChild<QLabel*>(QStringLiteral("1024"))->text(),
             QStringLiteral("V1.0.0.0"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("bannerTitle"))->text(),
             QStringLiteral("Wireless Device Manager"));
  }

  void menuSelectsExactlyOnePage() {
    CApplicationDlg window(app_, Options(false));
    window.show();
    // A new window opens on the Status page, with its menu button selected.
    QCOMPARE(window.Container()->CurrentPage(), int(kStatusPage));
    QCOMPARE(window.Menu()->SelectedPage(), int(kStatusPage));
    for (const auto& item : CMenuDlg::Items()) {
      QTest::mouseClick(window.Menu()->Button(item.pageId), Qt::LeftButton);
      QCOMPARE(window.Container()->CurrentPage(), item.pageId);
      // After every click, exactly one menu button is selected and exactly one page is visible.
      int selected = 0, visible = 0;
      for (const auto& other : CMenuDlg::Items()) {
        selected += window.Menu()->Button(other.pageId)->IsSelected();
        visible += window.Container()->Page(other.pageId)->isVisible();
      }
      QCOMPARE(selected, 1);
      QCOMPARE(visible, 1);
      QVERIFY(window.Container()->Page(item.pageId)->isVisible());
    }
    // With the menu buttons disabled, a click changes nothing, so the container stays on the last
    // item's page, kInstallHelpPage.
    window.Menu()->EnableMenuButtons(false);
    QTest::mouseClick(window.Menu()->Button(kStatusPage), Qt::LeftButton);
    QCOMPARE(window.Container()->CurrentPage(), int(kInstallHelpPage));
  }

  void enterAndEscapeCloseNothing() {
    CApplicationDlg window(app_, Options(false));
    window.show();
    // finished would fire if either key closed the dialog; the count stays 0.
    QSignalSpy finished(&window, &QDialog::finished);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Return);
    QWidget* page = window.Container()->Page(kStatusPage);
    QTest::keyClick(page, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QVERIFY(page->isVisible());
    QCOMPARE(finished.size(), 0);
  }

  void refreshRulePerPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("periodic");
    // These flags follow the rule in the Options factory: the reboot, upgrade and restore pages
    // decline the periodic refresh.
    QTest::newRow("status") << static_cast<int>(kStatusPage) << true;
    QTest::newRow("management") << static_cast<int>(kManagementPage) << true;
    QTest::newRow("bridge") << static_cast<int>(kBridgePage) << true;
    QTest::newRow("reboot") << static_cast<int>(kRebootPage) << false;
    QTest::newRow("upgrade") << static_cast<int>(kUpgradePage) << false;
    QTest::newRow("restore") << static_cast<int>(kRestorePage) << false;
  }
  void refreshRulePerPage() {
    QFETCH(int, page);
    QFETCH(bool, periodic);
    CApplicationDlg window(app_, Options(false));
    CChildDlg* container = window.Container();
    // Firing the show timer once uses up the first page's start-up refresh, so the counts below
    // belong to the selected page alone.
    container->OnTimer(CChildDlg::kShowTimer);  // the first page's start-up refresh
    window.Menu()->Select(page);
    // Selecting a page starts the show timer; firing it refreshes that page once and stops the
    // timer.
    QVERIFY(container->IsTimerRunning(CChildDlg::kShowTimer));
    CountingPage* shown = pages_[page];
    const int before = shown->refreshes;
    container->OnTimer(CChildDlg::kShowTimer);
    QCOMPARE(shown->refreshes, before + 1);
    QVERIFY(!container->IsTimerRunning(CChildDlg::kShowTimer));
    container->OnTimer(CChildDlg::kPeriodicTimer);
    // For example, the Status page reaches before + 2 here and the Reboot page stays at before +
    // 1.
    QCOMPARE(shown->refreshes, before + 1 + (periodic ? 1 : 0));
    // While a configuration dialog is open the periodic refresh waits.
    container->SetAutomaticRefresh(false);
    // Turning automatic refresh off skips the refresh, but the periodic timer keeps running.
    container->OnTimer(CChildDlg::kPeriodicTimer);
    QCOMPARE(shown->refreshes, before + 1 + (periodic ? 1 : 0));
    QVERIFY(container->IsTimerRunning(CChildDlg::kPeriodicTimer));
  }

  void pagingMessagesReachTheirPage() {
    CApplicationDlg window(app_, Options(false));
    // Messages are delivered by page id; the system tool page and the unknown id 99 get them
    // without failing, and the Status page receives none.
    window.Container()->OnPagingMessage(kRebootPage, 4);
    window.Container()->OnPagingMessage(kSystemToolPage, 2);  // not a list page
    window.Container()->OnPagingMessage(99, 2);
    QCOMPARE(pages_[kRebootPage]->pagingMessages, std::vector<int>{4});
    QVERIFY(pages_[kStatusPage]->pagingMessages.empty());
  }

  void withoutTrayTheWindowMinimises() {
    CApplicationDlg window(app_, Options(false));
    window.show();
    QVERIFY(!window.HasTray());
    // Without a tray, minimising to the tray only minimises the window, which stays visible.
    window.MinimiseToTray();
    QVERIFY(window.isVisible());
    QVERIFY(window.isMinimized());
    window.ShowFromTray();
    QVERIFY(!window.isMinimized());
  }

  void withTrayTheWindowHides() {
    CApplicationDlg window(app_, Options(true));
    window.show();
    QVERIFY(window.HasTray());
    // The Reboot page is selected before hiding, to check that the same page is current when the
    // window comes back.
    window.Menu()->Select(kRebootPage);
    window.MinimiseToTray();
    QVERIFY(!window.isVisible());
    window.ShowFromTray();
    QVERIFY(window.isVisible());
    QCOMPARE(window.Container()->CurrentPage(), int(kRebootPage));
    std::unique_ptr<QMenu> menu(window.BuildTrayMenu());
    QSignalSpy finished(&window, &QDialog::finished);
    // The tray menu action with this object name finishes the dialog exactly once.
    menu->findChild<QAction*>(QStringLiteral("32782"))->trigger();
    QCOMPARE(finished.size(), 1);
  }

  void helpMenuOpensTheAddresses() {
    std::vector<QUrl> opened;
    // The callback records each address instead of opening it.
    CApplicationDlg window(app_, Options(false, [&](const QUrl& url) { opened.push_back(url); }));
    std::unique_ptr<QMenu> menu(window.BuildHelpMenu());
    QMenu* help = menu->actions().front()->menu();
    QVERIFY(help);
    for (const auto& item : CApplicationDlg::HelpItems()) {
      help->findChild<QAction*>(QString::number(item.id))->trigger();
    }
    // Each of the four help items opens one address; the first one is tried as a local file named
    // by its key.
    QCOMPARE(opened.size(), 4u);
    // Without a language file the key itself is tried, as a shipped document.
    QVERIFY(opened[0].isLocalFile());
    QVERIFY(opened[0].toLocalFile().endsWith(QLatin1String("Product_url")));
  }

  // The "?" menu ends with the about box, as the banner's menu does.
  void helpMenuOpensTheAboutBox() {
    CApplicationDlg window(app_, Options(false));
    std::unique_ptr<QMenu> menu(window.BuildHelpMenu());
    QMenu* help = menu->actions().front()->menu();
    // The help menu holds the four help items, then a separator, then the about action.
    QCOMPARE(help->actions().size(), 4 + 2);
    QVERIFY(help->actions()[4]->isSeparator());
    QAction* about = help->actions().back();
    QCOMPARE(about->objectName(), QStringLiteral("about"));
    QCOMPARE(about->text(), QStringLiteral("About Application..."));
    QString shown;
    // The single-shot runs once trigger has opened the modal box; it records the box's name and
    // accepts it, so trigger returns.
    QTimer::singleShot(0, this, [&shown] {
      if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        shown = box->objectName();
        box->accept();
      }
    });
    about->trigger();
    QCOMPARE(shown, QStringLiteral("CAboutDlg"));
  }

  // Once the window is on screen the Status page searches, as if Search had
  // been pressed, unless Setting.ini's SearchAtStart is 0.
  void theWindowSearchesWhenItOpens_data() {
    QTest::addColumn<int>("searchAtStart");
    QTest::newRow("SearchAtStart=1") << 1;
    QTest::newRow("SearchAtStart=0") << 0;
  }
  void theWindowSearchesWhenItOpens() {
    QFETCH(int, searchAtStart);
    PageTestBed bed;
    bed.app.style.SearchAtStart = searchAtStart;
    // The window uses the real page factory on the bed's services, so its Status page searches
    // through the bed's engine.
    CApplicationDlg window(bed.app,
                           {false, {}, DefaultPageFactory(bed.app, bed.services), nullptr});
    auto* status = qobject_cast<CStatusDlg*>(window.Container()->Page(kStatusPage));
    QVERIFY(status);
    // Nothing is sent before the window is shown, so the search comes from the first showing and
    // not from construction.
    QVERIFY(bed.Sent().empty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (searchAtStart != 0) {
      QTRY_VERIFY(status->IsSearching());
      QCOMPARE(bed.Sent().size(), std::size_t(1));
      QVERIFY(bed.Sent()[0].search);
      QCOMPARE(status->SearchButton()->text(), QStringLiteral("Stop"));
      // The menu stays disabled while the search runs and is enabled again when it stops.
      QVERIFY(!bed.services.menuEnabled);
      status->OnSearchButton();  // Stop ends it as usual
      QVERIFY(bed.services.menuEnabled);
    } else {
      // The 50 ms wait gives the event loop time to start a search, if one were going to start.
      QTest::qWait(50);
      QVERIFY(!status->IsSearching());
      QVERIFY(bed.Sent().empty());
    }
    // Shown again (from the notification area, say), it does not search again.
    window.hide();
    // Sent is cleared, so any datagram seen after showing the window again would come from a
    // second search.
    bed.ClearSent();
    window.show();
    QTest::qWait(50);
    QVERIFY(!status->IsSearching());
    QVERIFY(bed.Sent().empty());
  }

  // Every address the program opens goes through the opener; one that the
  // desktop cannot open is shown, selectable, so the user can copy it: a
  // document as its plain path, with the title of the section asked for.
  void addressesThatCannotOpenAreShown_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("shown");
    // The standard true and false commands give an opener that succeeds and one that fails; the
    // /nonexistent path cannot be started at all.
    QTest::newRow("opened") << QStringLiteral("true") << false;
    QTest::newRow("the opener fails") << QStringLiteral("false") << true;
    QTest::newRow("no opener at all") << QStringLiteral("/nonexistent/xdg-open") << true;
  }
  void addressesThatCannotOpenAreShown() {
    QFETCH(QString, program);
    QFETCH(bool, shown);
    MessageLog log;
    QWidget parent;
    CAddressOpener opener(&parent, program);
    // Once installed, the opener takes the QDesktopServices::openUrl calls, which return true in
    // every row; a failure shows up later through the failed signal.
    opener.Install();
    QSignalSpy failed(&opener, &CAddressOpener::failed);
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("http://10.77.1.5"))));
    QTemporaryDir folder;
    const QString readme = folder.filePath(QStringLiteral("README.md"));
    QFile written(readme);
    QVERIFY(written.open(QIODevice::WriteOnly));
    // The file has a "Help" heading and a "Contact us" heading; the fragment "contact-us" below is
    // matched to the second one.
    written.write("# Application\n\n## Help\n\ntext\n\n## Contact us\n\nmore\n");
    written.close();
    QUrl document = QUrl::fromLocalFile(readme);
    document.setFragment(QStringLiteral("contact-us"));
    QVERIFY(QDesktopServices::openUrl(document));
    // Both runs of the opener have ended once it holds no process.
    QTRY_VERIFY(opener.findChildren<QProcess*>().isEmpty());
    // When the opener fails, there is one failure and one message for each of the two addresses.
    QCOMPARE(failed.size(), shown ? 2 : 0);
    QCOMPARE(log.Messages().size(), shown ? 2u : 0u);
    if (!shown) return;
    QVERIFY(log.Messages()[0].selectable);
    QVERIFY(MakeMessageBox(nullptr, log.Messages()[0], QMessageBox::Ok)->textInteractionFlags() &
            Qt::TextSelectableByMouse);
    // The two runs of the opener may end in either order.
    QStringList texts = log.Texts();
    // Sorting fixes the order of the two messages, so each can be checked by index.
    texts.sort();
    QVERIFY2(texts[0].endsWith(QStringLiteral("\n\n") + readme +
                               QStringLiteral("\n\nSection: Contact us")),
             qPrintable(texts[0]));
    QVERIFY(texts[1].endsWith(QStringLiteral("\n\nhttp://10.77.1.5")));
    // The fragment "help" is matched to the "Help" heading.
    QCOMPARE(CAddressOpener::SectionTitle(readme, QStringLiteral("help")), QStringLiteral("Help"));
    // A section the file lacks, or a file that is gone, is named as asked for.
    QCOMPARE(CAddressOpener::SectionTitle(readme, QStringLiteral("faq")), QStringLiteral("faq"));
    QCOMPARE(CAddressOpener::SectionTitle(QStringLiteral("/nonexistent/README.md"),
                                          QStringLiteral("support")),
             QStringLiteral("support"));
  }

  void installHelpPictureStaysInsideThePage() {
    // The page is 915×588; the picture sits 5 px in from each edge, which gives 905×578.
    CInstallHelpDlg page(app_, QSize(915, 588), nullptr);
    page.show();
    CScrollBitmapWnd* picture = page.Picture();
    QCOMPARE(picture->objectName(), QStringLiteral("102"));
    QCOMPARE(picture->geometry(), QRect(5, 5, 905, 578));
    QVERIFY(!picture->PictureSize().isEmpty());
    // Both scroll bars are visible, so the picture is moved inside its 905×578 area rather than
    // drawn past it.
    QVERIFY(picture->HorizontalBar()->isVisible());
    QVERIFY(picture->VerticalBar()->isVisible());
  }

  void waitTicks_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("searches");
    QTest::addColumn<QList<int>>("searchTicks");
    // There are two ticks per second, so a 15 s wait has 30 ticks; 3 searches fall 6 ticks apart
    // and end on the last tick, at 18, 24 and 30.
    QTest::newRow("15 s, 3 searches") << 15 << 3 << QList<int>{18, 24, 30};
    QTest::newRow("60 s, 3 searches") << 60 << 3 << QList<int>{108, 114, 120};
    QTest::newRow("60 s, 5 searches") << 60 << 5 << QList<int>{96, 102, 108, 114, 120};
    QTest::newRow("60 s, no search") << 60 << 0 << QList<int>{};
  }
  void waitTicks() {
    QFETCH(int, seconds);
    QFETCH(int, searches);
    QFETCH(QList<int>, searchTicks);
    QList<int> searchedAt;
    QList<int> releasedAt;
    CWaitDlg* dialogPointer = nullptr;
    // The callbacks read the dialog through dialogPointer, which is set only after construction,
    // so neither callback may run while the dialog is being built.
    CWaitDlg dialog(seconds, searches > 0, searches,
                    {.releaseAnnounced = [&] { releasedAt << dialogPointer->CurrentTick(); },
                     .searchDevices = [&] { searchedAt << dialogPointer->CurrentTick(); }},
                    QString());
    dialogPointer = &dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    int steps = 0;
    // The 1000-step cap stops the loop if the dialog never finishes.
    while (!dialog.IsFinished() && steps < 1000) {
      dialog.Tick();
      ++steps;
      // Until the end, the progress bar's value follows the current tick.
      if (!dialog.IsFinished()) QCOMPARE(dialog.Progress()->value(), dialog.CurrentTick());
    }
    QCOMPARE(searchedAt, searchTicks);
    // releaseAnnounced fires once, on the tick of the first search, and never when there are no
    // searches.
    QCOMPARE(releasedAt, searchTicks.isEmpty() ? QList<int>{} : QList<int>{searchTicks.first()});
    // Ticks start at 1, so 2 × 15 − 1 = 29 steps reach tick 30 and finish the 15 s wait.
    QCOMPARE(steps, 2 * seconds - 1);  // closes after 14.5 s for 15 s
    QCOMPARE(dialog.Progress()->value(), dialog.Progress()->maximum());
    QCOMPARE(accepted.size(), 1);
    // A tick after the end makes no further search.
    dialog.Tick();
    QCOMPARE(searchedAt.size(), searchTicks.size());
  }

  // The wait says what it waits for and how long is left.
  void waitSaysWhatItWaitsForAndTheTimeLeft() {
    CWaitDlg dialog(60, true, 3, {}, QString());
    dialog.SetWaitText(QStringLiteral("Waiting for 3 devices to restart"));
    QCOMPARE(dialog.WaitText()->text(), QStringLiteral("Waiting for 3 devices to restart"));
    QCOMPARE(dialog.TimeLeft()->text(), QStringLiteral("60 s left"));
    dialog.Tick();  // tick 2 of 120
    QCOMPARE(dialog.TimeLeft()->text(), QStringLiteral("59 s left"));
    while (dialog.CurrentTick() < 119) dialog.Tick();
    // The time shown falls by one second every two ticks: 60 s at tick 1, 59 s at tick 2, 1 s at
    // tick 119 and 0 s at tick 120.
    QCOMPARE(dialog.TimeLeft()->text(), QStringLiteral("1 s left"));
    dialog.Tick();
    QCOMPARE(dialog.TimeLeft()->text(), QStringLiteral("0 s left"));
    QVERIFY(dialog.IsFinished());
  }

  void waitCloseButtonEndsAtOnce() {
    int searches = 0;
    CWaitDlg dialog(15, true, 3, {.searchDevices = [&] { ++searches; }}, QString());
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    // The dialog's close button accepts it at once, before any tick, so no search runs.
    QTest::mouseClick(dialog.findChild<CTButtonPicture*>(QStringLiteral("1000")), Qt::LeftButton);
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(searches, 0);
  }

  // The adapters as the engine reads them.
  void systemToolRows() {
    PageTestBed bed;
    // The second adapter has three addresses, to check how several addresses are shown in a single
    // cell.
    bed.Adapters().Set(
        {Adapter("eth0", "Intel Ethernet I219-LM", {"10.77.0.1"}),
         Adapter("wlan0", "USB wireless adapter", {"192.168.1.20", "10.0.0.5", "172.16.4.9"})});
    auto page = bed.MakePage<CSystemToolDlg>();
    CGridCtrl* grid = page->Grid();
    // The grid has a header row plus one row for each adapter: 1 + 2 = 3.
    QCOMPARE(grid->GetRowCount(), 3);
    QCOMPARE(grid->GetItemText(0, 1), QStringLiteral("Description"));
    QCOMPARE(grid->GetColumnWidth(3), 400);
    QCOMPARE(grid->GetItemText(1, 0), QStringLiteral("1"));
    QCOMPARE(grid->GetItemText(1, 1), QStringLiteral("Intel Ethernet I219-LM"));
    QCOMPARE(grid->GetItemText(1, 2), QStringLiteral("00:1b:21:aa:0f:9c"));
    QCOMPARE(grid->GetItemText(1, 3), QStringLiteral("10.77.0.1"));
    // An adapter's addresses are joined with "--", in the order the adapter lists them.
    QCOMPARE(grid->GetItemText(2, 3), QStringLiteral("192.168.1.20--10.0.0.5--172.16.4.9"));
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("1017"))->text(),
             QStringLiteral("Adapter count:2"));
    // Each refresh of the page refreshes the engine's addresses too.
    const std::vector<AdapterAddress> known = bed.Engine().AdapterAddresses();
    // Filling the page also refreshes the engine's list of adapter addresses, so an address from
    // the second adapter is known to the engine.
    QVERIFY(std::any_of(known.begin(), known.end(), [](const AdapterAddress& address) {
      return address.ip == "192.168.1.20";
    }));

    // With no adapters, only the header row is left and the count reads 0.
    bed.Adapters().Set({});  // the cable of every adapter pulled
    page->Fill();
    QCOMPARE(grid->GetRowCount(), 1);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("1017"))->text(),
             QStringLiteral("Adapter count:0"));
  }

  // The System tool page opens the log's folder, made when missing; one that
  // cannot be made is refused with the reason.
  void systemToolOpensTheLogFolder() {
    QTemporaryDir state;
    // XDG_STATE_HOME is shared by the whole process, so its old value is saved here and put back
    // at the end.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    PageTestBed bed;
    auto page = bed.MakePage<CSystemToolDlg>();
    QCOMPARE(page->LogFolderButton()->text(), QStringLiteral("Log folder"));
    QTest::mouseClick(page->LogFolderButton(), Qt::LeftButton);
    // The log folder is named after the program under XDG_STATE_HOME; clicking the button creates
    // it and opens it once.
    const QString folder = state.filePath(QStringLiteral(APP_PROGRAM_NAME));
    QCOMPARE(bed.services.openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(QFileInfo(folder).isDir());

    MessageLog messages;
    // XDG_STATE_HOME is then pointed at an ordinary file, so creating a folder under it fails with
    // "Not a directory".
    QFile blocking(state.filePath(QStringLiteral("file")));
    QVERIFY(blocking.open(QIODevice::WriteOnly));
    qputenv("XDG_STATE_HOME", blocking.fileName().toUtf8());
    page->OpenLogFolder();
    // The refused attempt opens nothing, so the list still holds only the first URL.
    QCOMPARE(bed.services.openedUrls.size(), 1);
    QCOMPARE(messages.Texts(),
             QStringList{QStringLiteral("The log folder cannot be opened: cannot make the folder "
                                        "\"%1/%2\": Not a directory")
                             .arg(blocking.fileName(), QStringLiteral(APP_PROGRAM_NAME))});
    // If the variable was unset before the test, it is removed again rather than set to an empty
    // value.
    if (saved.isNull()) {
      qunsetenv("XDG_STATE_HOME");
    } else {
      qputenv("XDG_STATE_HOME", saved);
    }
  }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
