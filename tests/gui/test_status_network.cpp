// The Status page end to end: the real engine with its sockets and the store
// in the program's namespace, devsim's devices in the other. A search finds
// every device and a rename reaches the device it names. Everything else of
// the page is tested on the page test bed; this needs root for the
// namespaces and skips without it.

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "controls/grid/grid_ctrl.h"
#include "pages/status/status_dlg.h"
#include "protocol/device_engine.h"
#include "recording_services.h"
#include "sim/population.h"
#include "sim/testbed.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "style/skin_paths.h"
#include "tests/util/temp_directory.h"

namespace {
constexpr int kDevices = 12;
constexpr int kMacColumn = 5;
}  // namespace

class TestStatusNetwork : public QObject {
  Q_OBJECT

  // Declared in the order they are built; torn down the other way round.
  std::unique_ptr<TestNetwork> network_;
  std::unique_ptr<DevsimProcess> devsim_;
  TempDirectory dir_;
  std::vector<SimDevice> devices_;
  std::unique_ptr<CSqlManagement> store_;
  std::unique_ptr<CDeviceEngine> engine_;
  std::unique_ptr<CRecordingServices> services_;
  CApplicationApp app_;
  std::unique_ptr<CStatusDlg> page_;

  std::string Mac(int i) const { return MacAddressText(devices_[i].mac); }

  int RowOf(const std::string& mac) const {
    CGridCtrl& grid = *page_->Grid();
    for (int row = 1; row < grid.GetRowCount(); ++row) {
      if (grid.GetItemText(row, kMacColumn).toStdString() == mac) return row;
    }
    return -1;
  }

 private slots:
  void initTestCase() {
    if (!RunningAsRoot()) QSKIP("the Status page end-to-end test needs root (network namespaces)");
    std::string error;
    network_ = std::make_unique<TestNetwork>("gstatus", std::vector<std::string>{"10.77"});
    QVERIFY2(network_->Up(error) && network_->EnterProgramSide(error), error.c_str());
    setenv("HOSTNICS_INCLUDE", network_->Include().c_str(), 1);

    std::string file;
    for (int i = 0; i < kDevices; ++i) file += "[device]\nmodel = 2\n";
    const std::filesystem::path path = dir_.Write("devices.ini", file);
    QVERIFY2(LoadPopulationFile(path, PopulationPlan{}, devices_, error), error.c_str());
    devsim_ = std::make_unique<DevsimProcess>();
    QVERIFY2(devsim_->Start(network_->DeviceNamespace(), {"--file", path.string(), "--log"}, error),
             error.c_str());

    store_ = std::make_unique<CSqlManagement>(dir_.path() / "data.db");
    engine_ = std::make_unique<CDeviceEngine>(*store_);
    QVERIFY(engine_->Start(100, 5));
    services_ = std::make_unique<CRecordingServices>(*engine_, *store_);
    app_.skin = BuildSkinPaths(SOURCE_DIR "/resources/Skin", 1033);
    page_ = std::make_unique<CStatusDlg>(app_, *services_, nullptr);
    page_->SetPageSize(15);
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
  }

  void cleanupTestCase() {
    page_.reset();
    if (engine_) engine_->Stop();
    engine_.reset();
    store_.reset();
    devsim_.reset();
    network_.reset();
  }

  void searchFindsEveryDevice() {
    // A 3 s run: a search and a refresh every 300 ms.
    page_->SetTimerIntervals(100, 50);
    page_->OnSearchButton();
    QVERIFY(page_->IsSearching());
    QTRY_VERIFY_WITH_TIMEOUT(!page_->IsSearching(), 10000);
    // The run saw every device that answered in time; the rest follow.
    QTRY_VERIFY_WITH_TIMEOUT((page_->RefreshPage(), page_->StoredTotal() == kDevices), 10000);
    for (int i = 0; i < kDevices; ++i) QVERIFY2(RowOf(Mac(i)) > 0, Mac(i).c_str());
  }

  void renameReachesTheDevice() {
    page_->RefreshPage();
    const int row = RowOf(Mac(3));
    QVERIFY(row > 0);
    devsim_->TakeLog();
    CGridCtrl& grid = *page_->Grid();
    grid.ClickCell(row, 2);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("north-mast"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid.IsEditing());  // the delegate commits on the next turn of the loop
    page_->WaitForSenders();

    // The device took the name (the simulator logs a type it has no name for
    // by its number) and acknowledged it.
    std::vector<std::string> log;
    const auto received = [&] {
      for (std::string& line : devsim_->TakeLog()) log.push_back(std::move(line));
      return std::any_of(log.begin(), log.end(), [this](const std::string& line) {
        return line.rfind("rx set_name " + Mac(3), 0) == 0 ||
               line.rfind("rx type8 " + Mac(3), 0) == 0;
      });
    };
    QTRY_VERIFY_WITH_TIMEOUT(received(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(engine_->Acknowledgements(Mac(3), kMsgSetName) == 1, 5000);
  }
};

QTEST_MAIN(TestStatusNetwork)
#include "test_status_network.moc"
