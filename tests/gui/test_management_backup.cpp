// Back up and Restore on the Management page, on the page test bed: the
// files of the ticked devices written (mode 0600) and the message naming a
// device that could not be saved; the restores refused with nothing sent (a
// damaged, newer or other model's file, an address another device holds,
// two ticked devices, a device not listed); the plan shown before a
// restore, which sends nothing when cancelled and only the differing
// messages when accepted, says when the device did not answer, and waits
// for a device that moves to its new address; and what a station keeps.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "controls/t_static.h"
#include "forms/management/restore_plan_dlg.h"
#include "forms/wait_dialog.h"
#include "message_log.h"
#include "model/record_text.h"
#include "operations/backup_file.h"
#include "page_test_bed.h"
#include "pages/management/management_dlg.h"
#include "protocol/datagram.h"

namespace {

// Device n of a model, in AP mode on 5 GHz with settings every tab accepts as
// they are, so a restore of its own settings sends nothing.
ap_info_stu ManagedDevice(int n, uint16_t model = 2) {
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

std::string Mac(int n) { return TerminatedText(PageTestBed::MakeDevice(n).mac); }

// The types of the save's messages sent, in order; the report requests the
// engine sends once a device acknowledged a setting are left out.
std::vector<uint16_t> Types(const std::vector<SentDatagram>& sent) {
  std::vector<uint16_t> types;
  for (const SentDatagram& datagram : sent) {
    if (datagram.Header().type != kMsgDeviceInfo) types.push_back(datagram.Header().type);
  }
  return types;
}

}  // namespace

class TestManagementBackup : public QObject {
  Q_OBJECT

  std::unique_ptr<PageTestBed> bed_;
  std::unique_ptr<CManagementDlg> page_;
  std::unique_ptr<QTemporaryDir> folder_;
  int plansShown_ = 0;
  QStringList waits_;

  void Tick(int n) {
    for (int row = 1; page_->RowRecord(row); ++row) {
      if (TerminatedText(page_->RowRecord(row)->mac) == Mac(n)) page_->Grid()->ClickCell(row, 0);
    }
  }

  QString FileOf(int n) const {
    return QDir(folder_->path()).filePath(QString::fromStdString(BackupFileName(Mac(n))));
  }

  // A backup of `device` written where the file dialog will point.
  QString WriteBackup(const ap_info_stu& device,
                      const QString& name = QStringLiteral("saved.json")) {
    QString path = QDir(folder_->path()).filePath(name);
    if (!WriteBackupFile(path.toStdString(), BackupOf(device))) return QString();
    return path;
  }

  void ChooseFile(const QString& path) {
    page_->SetBackupFileChooser([path](QWidget*) { return path; });
  }

  // The plan dialog answered with `send`; the rows it showed go to `rows`.
  void AnswerPlan(bool send, QStringList* rows = nullptr) {
    page_->SetPlanShower([this, send, rows](CRestorePlanDlg& plan) {
      ++plansShown_;
      if (rows) {
        QTableWidget& table = *plan.Changes();
        for (int row = 0; row < table.rowCount(); ++row) {
          rows->append(table.item(row, 0)->text() + QStringLiteral(": ") +
                       table.item(row, 1)->text() + QStringLiteral(" -> ") +
                       table.item(row, 2)->text());
        }
      }
      return send;
    });
  }

  // The waits of a restore: the device answers every message sent to it
  // when `answer` holds, else stays silent.
  void DeviceAnswers(bool answer) {
    page_->SetWaitRunner([this, answer](CWaitDlg& wait) {
      waits_ << wait.WaitText()->text();
      page_->WaitForSender();
      if (!answer) return;
      for (const uint16_t type : Types(bed_->Sent())) QVERIFY(bed_->Answer(Mac(2), type));
    });
  }

 private slots:
  void init() {
    bed_ = std::make_unique<PageTestBed>();
    for (int n = 1; n <= 3; ++n) bed_->AddDevice(ManagedDevice(n));
    page_ = bed_->MakePage<CManagementDlg>();
    page_->Refresh(1);
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    page_->SetFolderChooser([this](QWidget*) { return folder_->path(); });
    ChooseFile(QString());
    AnswerPlan(false);
    DeviceAnswers(false);
    plansShown_ = 0;
    waits_.clear();
    bed_->ClearSent();
  }

  void cleanup() {
    page_.reset();
    bed_.reset();
    folder_.reset();
  }

  void backUpWritesAPrivateFileForEachTickedDevice() {
    MessageLog shown;
    Tick(1);
    Tick(3);
    QTest::mouseClick(page_->BackupButton(), Qt::LeftButton);

    for (int n : {1, 3}) {
      struct stat info {};
      QCOMPARE(::stat(FileOf(n).toLocal8Bit().constData(), &info), 0);
      QCOMPARE(info.st_mode & 0777, 0600u);
      const Result<ConfigurationBackup> read = ReadBackupFile(FileOf(n).toStdString());
      QVERIFY2(read.ok(), read.reason().c_str());
      QCOMPARE(read->mac, Mac(n));
      QCOMPARE(AreaText(read->settings.ap_name, read->settings.ap_name_len),
               "mast-" + std::to_string(n));
    }
    QVERIFY(!QFile::exists(FileOf(2)));
    QCOMPARE(shown.Messages().size(), 1u);
    QVERIFY2(
        shown.Texts().front().startsWith(QStringLiteral("2 configuration files were written to ") +
                                         QDir::toNativeSeparators(folder_->path())),
        qPrintable(shown.Texts().front()));
    QVERIFY(bed_->Sent().empty());
  }

  void backUpNamesTheDeviceItCouldNotSave() {
    MessageLog shown;
    // A folder where device 3's file should go: the file cannot replace it.
    QVERIFY(QDir(folder_->path()).mkdir(QString::fromStdString(BackupFileName(Mac(3)))));
    Tick(1);
    Tick(3);
    QTest::mouseClick(page_->BackupButton(), Qt::LeftButton);

    QVERIFY(QFile::exists(FileOf(1)));
    QCOMPARE(shown.Messages().size(), 1u);
    const QString text = shown.Texts().front();
    QVERIFY2(text.startsWith(QStringLiteral("1 configuration file was written to ")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Not written:\nmast-3  10.77.1.3  ") +
                           QString::fromStdString(Mac(3)) + QStringLiteral(": ")),
             qPrintable(text));
  }

  void backUpWithoutATickedDeviceAsksForOne() {
    MessageLog shown;
    bool asked = false;
    page_->SetFolderChooser([&asked](QWidget*) {
      asked = true;
      return QString();
    });
    QTest::mouseClick(page_->BackupButton(), Qt::LeftButton);
    QCOMPARE(shown.Texts(), QStringList{QStringLiteral("Please select the devices!")});
    QVERIFY(!asked);
  }

  void restoreRefusesAndSendsNothing_data() {
    QTest::addColumn<QString>("file");  // written by the case's set-up below
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("reason");  // a part of the message

    QTest::newRow("damaged") << "damaged" << QList<int>{} << "The file cannot be restored: ";
    QTest::newRow("newer format") << "newer" << QList<int>{} << "format version 2";
    QTest::newRow("another model")
        << "model" << QList<int>{2}
        << "The file holds a configuration for model KT1000, and the device is model ";
    QTest::newRow("address of another device")
        << "address" << QList<int>{} << "The ip address is already in use";
    QTest::newRow("two ticked") << "own" << QList<int>{1, 2} << "Tick one device to restore onto";
    QTest::newRow("device not listed")
        << "unlisted" << QList<int>{}
        << "The device 02:00:00:00:00:09 that the file was saved from";
  }

  void restoreRefusesAndSendsNothing() {
    QFETCH(QString, file);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, reason);

    QString path = QDir(folder_->path()).filePath(file + QStringLiteral(".json"));
    if (file == QLatin1String("damaged") || file == QLatin1String("newer")) {
      std::string text = BackupJson(BackupOf(ManagedDevice(1)));
      if (file == QLatin1String("damaged")) {
        text.resize(text.size() / 2);
      } else {
        const std::string version = "\"format_version\": 1";
        const std::size_t at = text.find(version);
        QVERIFY2(at != std::string::npos, text.c_str());
        text.replace(at, version.size(), "\"format_version\": 2");
      }
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(text.data(), static_cast<qint64>(text.size()));
    } else {
      ap_info_stu saved = ManagedDevice(1);
      if (file == QLatin1String("model")) saved = ManagedDevice(1, 10);
      if (file == QLatin1String("address")) SetIpText(saved.ip, "10.77.1.3");
      if (file == QLatin1String("unlisted")) saved = ManagedDevice(9);
      path = WriteBackup(saved, file + QStringLiteral(".json"));
      QVERIFY(!path.isEmpty());
    }
    ChooseFile(path);
    AnswerPlan(true);
    DeviceAnswers(true);
    for (int n : ticked) Tick(n);

    MessageLog shown;
    QTest::mouseClick(page_->RestoreButton(), Qt::LeftButton);
    QCOMPARE(shown.Messages().size(), 1u);
    QVERIFY2(shown.Texts().front().contains(reason), qPrintable(shown.Texts().front()));
    QCOMPARE(plansShown_, 0);
    page_->WaitForSender();
    QVERIFY(bed_->Sent().empty());
  }

  void restoreShowsThePlanAndSendsOnlyWhatDiffers() {
    ap_info_stu saved = ManagedDevice(2);
    SetAreaText(saved.ap_name, saved.ap_name_len, "spare");
    SetAreaText(saved.ssid, saved.ssid_len, "backhaul");
    ChooseFile(WriteBackup(saved));
    MessageLog shown;

    // Cancelled: the plan was shown, and nothing goes out.
    QStringList rows;
    AnswerPlan(false, &rows);
    QTest::mouseClick(page_->RestoreButton(), Qt::LeftButton);
    QCOMPARE(plansShown_, 1);
    QCOMPARE(rows, (QStringList{QStringLiteral("Device name: \"mast-2\" -> \"spare\""),
                                QStringLiteral("SSID: \"link-2\" -> \"backhaul\"")}));
    QVERIFY(shown.Messages().empty());
    page_->WaitForSender();
    QVERIFY(bed_->Sent().empty());

    // Sent, and the device stays silent: the page says which messages it
    // did not acknowledge.
    AnswerPlan(true);
    QTest::mouseClick(page_->RestoreButton(), Qt::LeftButton);
    QCOMPARE(Types(bed_->Sent()), (std::vector<uint16_t>{kMsgSetName, kMsgSetWireless}));
    QCOMPARE(shown.Messages().size(), 1u);
    QVERIFY2(shown.Texts().front().contains(
                 QStringLiteral("The device did not acknowledge set_name, set_wireless.")),
             qPrintable(shown.Texts().front()));

    // Sent again, and answered.
    bed_->ClearSent();
    shown.Clear();
    DeviceAnswers(true);
    QTest::mouseClick(page_->RestoreButton(), Qt::LeftButton);
    QCOMPARE(Types(bed_->Sent()), (std::vector<uint16_t>{kMsgSetName, kMsgSetWireless}));
    QCOMPARE(shown.Texts(),
             QStringList{QStringLiteral("mast-2  10.77.1.2  ") + QString::fromStdString(Mac(2)) +
                         QStringLiteral("\n\nThe device took the saved configuration.")});
    QVERIFY(bed_->services.automaticRefresh);
  }

  // A new address: once the device took it, the page waits while it is
  // searched for there, as the device management dialog does.
  void restoreOfANewAddressWaitsForTheDeviceThere() {
    ap_info_stu saved = ManagedDevice(2);
    SetIpText(saved.ip, "10.77.1.20");
    ChooseFile(WriteBackup(saved));
    AnswerPlan(true);
    DeviceAnswers(true);
    MessageLog shown;
    QTest::mouseClick(page_->RestoreButton(), Qt::LeftButton);
    QCOMPARE(Types(bed_->Sent()), std::vector<uint16_t>{kMsgSetIp});
    QCOMPARE(waits_,
             (QStringList{QStringLiteral("Waiting for the device to take the configuration"),
                          QStringLiteral("Waiting for the device at its new address "
                                         "10.77.1.20")}));
    QCOMPARE(shown.Messages().size(), 1u);
    QVERIFY(
        shown.Texts().front().endsWith(QStringLiteral("The device took the saved configuration.")));
  }

  // A station takes its radio from its access point and has no VLAN of its
  // own: the plan names those saved settings as kept, in the user's words.
  void restorePlanNamesWhatAStationKeeps() {
    ap_info_stu station = ManagedDevice(4);
    station.work_mode = 2;
    bed_->AddDevice(station);
    page_->Refresh(1);
    ap_info_stu saved = station;
    SetAreaText(saved.ap_name, saved.ap_name_len, "spare");
    saved.channel = 149;
    saved.vlan_id = 99;
    ChooseFile(WriteBackup(saved));
    QStringList rows;
    QString notes;
    page_->SetPlanShower([&](CRestorePlanDlg& plan) {
      for (int row = 0; row < plan.Changes()->rowCount(); ++row)
        rows << plan.Changes()->item(row, 0)->text();
      notes = plan.Notes()->text();
      return false;
    });
    QTest::mouseClick(page_->RestoreButton(), Qt::LeftButton);
    QCOMPARE(rows, QStringList{QStringLiteral("Device name")});
    QCOMPARE(notes,
             QStringLiteral("Kept as the device has them:\n"
                            "\u2022 Channel: the device's Station mode takes them from its "
                            "access point\n"
                            "\u2022 Manage VLAN: VLAN is set only in AP mode, and the device "
                            "is in Station mode"));
  }

  void restoreOfTheSameSettingsSendsNothing() {
    ChooseFile(WriteBackup(ManagedDevice(2)));
    AnswerPlan(true);
    MessageLog shown;
    QTest::mouseClick(page_->RestoreButton(), Qt::LeftButton);
    QCOMPARE(plansShown_, 0);
    QCOMPARE(shown.Messages().size(), 1u);
    QVERIFY(shown.Texts().front().endsWith(
        QStringLiteral("The device already holds this configuration: nothing to send.")));
    page_->WaitForSender();
    QVERIFY(bed_->Sent().empty());
  }
};

QTEST_MAIN(TestManagementBackup)
#include "test_management_backup.moc"
