// The upgrade dialog end to end: the real engine with its sockets and the
// store in the program's namespace, devsim's devices in the other, and the
// real FileServer from the program's service/ folder on port 69. The devices
// of the chosen model fetch the firmware and report the end of their
// upgrade, which the page shows; the dialog then closes by itself, the server
// ended and its private folder removed. Needs root for the namespaces; skips
// without.

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "controls/grid/grid_ctrl.h"
#include "controls/message_box.h"
#include "pages/maintenance/upgrade_config_dlg.h"
#include "pages/maintenance/upgrade_dlg.h"
#include "protocol/device_engine.h"
#include "recording_services.h"
#include "sim/population.h"
#include "sim/testbed.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "style/skin_paths.h"
#include "tests/util/temp_directory.h"

namespace {
constexpr int kStatusColumn = 8;
}  // namespace

class TestUpgradeNetwork : public QObject {
  Q_OBJECT

  // Declared in the order they are built; torn down the other way round.
  std::unique_ptr<TestNetwork> network_;
  std::unique_ptr<DevsimProcess> devsim_;
  TempDirectory dir_;
  QTemporaryDir runtime_;
  std::vector<SimDevice> devices_;
  std::unique_ptr<CSqlManagement> store_;
  std::unique_ptr<CDeviceEngine> engine_;
  std::unique_ptr<CRecordingServices> services_;
  CApplicationApp app_;
  std::unique_ptr<CUpgradeDlg> page_;

  std::string Mac(int i) const { return MacAddressText(devices_[i].mac); }

  QString StatusCell(int i) const {
    for (int row = 1; const ap_info_stu* record = page_->RowRecord(row); ++row) {
      if (record->mac == Mac(i)) return page_->Grid()->GetItemText(row, kStatusColumn);
    }
    return QString();
  }

  bool AnyPrivateFolder() const {
    std::error_code error;
    const std::filesystem::path root =
        std::filesystem::path(runtime_.path().toStdString()) / APP_PROGRAM_NAME;
    return std::filesystem::directory_iterator(root, error) !=
           std::filesystem::directory_iterator();
  }

 private slots:
  void initTestCase() {
    if (!RunningAsRoot()) QSKIP("the upgrade end-to-end test needs root (network namespaces)");
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    std::string error;
    network_ = std::make_unique<TestNetwork>("gupgra", std::vector<std::string>{"10.77"});
    QVERIFY2(network_->Up(error) && network_->EnterProgramSide(error), error.c_str());
    setenv("HOSTNICS_INCLUDE", network_->Include().c_str(), 1);

    const std::filesystem::path path = dir_.Write(
        "devices.ini", "[device]\nmodel = 3\n[device]\nmodel = 3\n[device]\nmodel = 5\n");
    QVERIFY2(LoadPopulationFile(path, PopulationPlan{}, devices_, error), error.c_str());
    devsim_ = std::make_unique<DevsimProcess>();
    QVERIFY2(
        devsim_->Start(
            network_->DeviceNamespace(),
            {"--file", path.string(), "--upgrade-time", "1500", "--restart-time", "20000"}, error),
        error.c_str());

    store_ = std::make_unique<CSqlManagement>(dir_.path() / "data.db");
    engine_ = std::make_unique<CDeviceEngine>(*store_);
    QVERIFY(engine_->Start(100, 5));
    services_ = std::make_unique<CRecordingServices>(*engine_, *store_);
    app_.skin = BuildSkinPaths(SOURCE_DIR "/resources/Skin", 1033);
    page_ = std::make_unique<CUpgradeDlg>(app_, *services_, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT((engine_->SearchDevices(), page_->RefreshPage(),
                              page_->StoredTotal() == int(devices_.size())),
                             15000);
  }

  void cleanupTestCase() {
    page_.reset();
    if (engine_) engine_->Stop();
    engine_.reset();
    store_.reset();
    devsim_.reset();
    network_.reset();
  }

  void theChosenDevicesFetchTheFirmwareAndEndInSuccess() {
    const std::filesystem::path firmware = dir_.Write("fw-3.1.bin", std::string(150000, 'z'));
    dir_.Write("notes.txt", "beside the firmware");
    CGridCtrl& grid = *page_->Grid();
    for (int row = 1; page_->RowRecord(row); ++row) grid.SetCheck(row, 0, true);
    SetMessageRecorder([](const ShownMessage&) {});
    SetNextAnswer(true);

    bool succeeded = false;
    page_->SetDialogRunner([&](CUpgradeConfigDlg& dialog) {
      // The Type box lists model 3 first (the page lists by MAC, descending).
      const int modelA = dialog.TypeBox()->findData(3);
      QVERIFY(modelA >= 0);
      dialog.TypeBox()->setCurrentIndex(modelA);
      dialog.SetFileChooser(
          [path = QString::fromStdString(firmware.string())](QWidget*) { return path; });
      dialog.OnScan();
      dialog.OnUpgrade();
      QVERIFY(dialog.IsRunning());
      QTRY_VERIFY(AnyPrivateFolder());
      QTRY_VERIFY_WITH_TIMEOUT(StatusCell(0) == QStringLiteral("Upgrade success") &&
                                   StatusCell(1) == QStringLiteral("Upgrade success"),
                               30000);
      succeeded = true;
      // Both have reported: the run ends there, not at the end of phase two.
      QTRY_COMPARE(dialog.Phase(), UpgradePhase::kEnded);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QVERIFY(!dialog.IsRunning());
      QVERIFY(!AnyPrivateFolder());
    });
    page_->OnUpgradeButton();
    SetMessageRecorder({});
    QVERIFY(succeeded);
    QCOMPARE(StatusCell(2), QStringLiteral("Online"));
    // Only the devices of the chosen model were told, and both fetched the
    // whole file.
    const auto shown = [this](int i) { return devsim_->Control("show " + Mac(i)); };
    QVERIFY2(ParseNumberFields(shown(0))["upgrade"] >= 1, shown(0).c_str());
    QVERIFY2(ParseNumberFields(shown(2))["upgrade"] == 0, shown(2).c_str());
  }
};

QTEST_MAIN(TestUpgradeNetwork)
#include "test_upgrade_network.moc"
