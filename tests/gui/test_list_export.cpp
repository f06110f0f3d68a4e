// Export on a list page (the Status page, built on the list page base) on the
// page test bed, with the save dialog answered by the test: the whole
// filtered and sorted list across pages, announced devices last, header
// texts in the current language, names that need quoting and Chinese names
// byte for byte, and the failures and cancels that write nothing.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "controls/grid/grid_ctrl.h"
#include "controls/save_file_dialog.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "i18n/language.h"
#include "message_log.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/status/status_dlg.h"

namespace {

using Rows = std::vector<std::vector<QString>>;

// The rows of a CSV file as RFC 4180 reads them (quoted fields may hold
// commas, doubled quotes and line breaks; rows end with CRLF).
Rows ParseCsv(const QString& text) {
  Rows rows(1);
  QString field;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
        field += c;
        ++i;
      } else if (c == QLatin1Char('"')) {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      rows.back().push_back(field);
      field.clear();
    } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  if (rows.back().empty() && field.isEmpty()) rows.pop_back();
  return rows;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kQuotedName = QStringLiteral("roof, \"north\"\nmast");
const QString kChineseName = QStringLiteral("屋顶北侧天线");

}  // namespace

class TestListExport : public QObject {
  Q_OBJECT

  std::unique_ptr<PageTestBed> bed_;
  std::unique_ptr<CStatusDlg> page_;
  QTemporaryDir folder_;
  std::vector<SaveFileRequest> requests_;
  QString answer_;

  // Presses Export; the save dialog answers with answer_.
  void Export() { page_->ExportButton()->click(); }

 private slots:
  void init() {
    bed_ = std::make_unique<PageTestBed>();
    // Devices 1 to 20 named "mast-n"; device 7's name needs quoting and 8's
    // is Chinese. Devices 21 and 22 do not match the filter.
    for (int n = 1; n <= 22; ++n) {
      ap_info_stu device = PageTestBed::MakeDevice(n, n == 3 ? 9 : 2);
      if (n == 7) SetAreaText(device.ap_name, device.ap_name_len, kQuotedName.toStdString());
      if (n == 8) SetAreaText(device.ap_name, device.ap_name_len, kChineseName.toStdString());
      if (n > 20) SetAreaText(device.version, device.version_len, "V9.9.9");
      bed_->AddDevice(device);
    }
    ap_info_stu announced = PageTestBed::MakeDevice(40);
    SetAreaText(announced.version, announced.version_len, "V2.1.0-rc");
    bed_->AnnounceDevice(announced);
    page_ = bed_->MakePage<CStatusDlg>();
    requests_.clear();
    answer_ = folder_.filePath(QStringLiteral("list.csv"));
    SetSaveFileChooser([this](const SaveFileRequest& request) {
      requests_.push_back(request);
      return answer_;
    });
  }

  void cleanup() {
    SetSaveFileChooser({});
    SelectLanguage("English");
    page_.reset();
    bed_.reset();
    QFile::remove(folder_.filePath(QStringLiteral("list.csv")));
  }

  void theWholeFilteredSortedListWithItsHeaders() {
    page_->SetPageSize(15);
    page_->SearchEdit()->setText(QStringLiteral("V2.1"));
    page_->Grid()->ClickCell(0, 2);  // Location, ascending
    QCOMPARE(page_->StoredTotal(), 20);
    QCOMPARE(page_->Grid()->GetRowCount(), 1 + 15);  // page 1 of 2
    const MessageLog shown;
    Export();
    // The user is told where the list went, and can copy the path.
    QCOMPARE(shown.Messages().size(), std::size_t(1));
    QCOMPARE(shown.Messages()[0].icon, MessageIcon::kNone);
    QVERIFY(shown.Messages()[0].selectable);
    QCOMPARE(shown.Texts()[0], QStringLiteral("The device list was written to %1 (21 devices).")
                                   .arg(QDir::toNativeSeparators(answer_)));

    QCOMPARE(requests_.size(), std::size_t(1));
    QVERIFY(QRegularExpression(QStringLiteral("/devices-\\d{8}-\\d{4}\\.csv$"))
                .match(requests_[0].suggestedPath)
                .hasMatch());
    QCOMPARE(requests_[0].filter, QStringLiteral("CSV files (*.csv)"));

    const QByteArray bytes = ReadAll(answer_);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.startsWith(
        "\xEF\xBB\xBFLocation,Type,IP,MAC,Operation Mode,SSID,Channel,Version,Transparent "
        "bridge,RV-SYNC,Time\r\n"));
    // Quoted as RFC 4180 asks, the Chinese name as its UTF-8 bytes.
    QVERIFY(bytes.contains("\"roof, \"\"north\"\"\nmast\",KT200,10.77.1.7,02:00:00:00:00:07,"));
    QVERIFY(bytes.contains(kChineseName.toUtf8() + ",KT200,10.77.1.8,"));

    const Rows rows = ParseCsv(QString::fromUtf8(bytes.mid(3)));
    // The 20 stored devices that match, in name order over both pages, then
    // the announced one, as the last page shows it.
    QCOMPARE(rows.size(), std::size_t(1 + 20 + 1));
    QStringList names;
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) names << rows[i][0];
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
      return a.toUtf8() < b.toUtf8();  // the store compares bytes
    });
    QCOMPARE(names, sorted);
    QVERIFY(names.contains(kQuotedName));
    QVERIFY(names.contains(kChineseName));
    QCOMPARE(rows.back()[2], QStringLiteral("10.77.1.40"));
    for (const auto& row : rows) QCOMPARE(row.size(), std::size_t(11));
    // Cells as the grid shows them: the row of device 3 (model KT900, with
    // both switches, off) field by field.
    const auto device3 = std::find_if(rows.begin(), rows.end(), [](const auto& row) {
      return row[2] == QStringLiteral("10.77.1.3");
    });
    QVERIFY(device3 != rows.end());
    QCOMPARE(*device3,
             (std::vector<QString>{
                 QStringLiteral("mast-3"), QStringLiteral("KT900"), QStringLiteral("10.77.1.3"),
                 QStringLiteral("02:00:00:00:00:03"), QStringLiteral("AP"),
                 QStringLiteral("link-3"), QStringLiteral("36"), QStringLiteral("V2.1.0"),
                 QStringLiteral("Off"), QStringLiteral("Off"), QStringLiteral("0:5:0")}));
  }

  void headersAndTextsInTheCurrentLanguage() {
    SelectLanguage("Chinese");
    const MessageLog shown;
    Export();
    QVERIFY(shown.Texts()[0].startsWith(QStringLiteral("设备列表已写入 ")));
    const Rows rows = ParseCsv(QString::fromUtf8(ReadAll(answer_).mid(3)));
    QCOMPARE(rows.front(),
             (std::vector<QString>{
                 QStringLiteral("位置"), QStringLiteral("型号"), QStringLiteral("IP"),
                 QStringLiteral("MAC"), QStringLiteral("工作模式"), QStringLiteral("SSID"),
                 QStringLiteral("信道"), QStringLiteral("版本"), QStringLiteral("透明网桥"),
                 QStringLiteral("RV-SYNC"), QStringLiteral("运行时间")}));
    QCOMPARE(rows.size(), std::size_t(1 + 22 + 1));
    QVERIFY(std::any_of(rows.begin(), rows.end(), [](const auto& row) {
      return row[8] == QStringLiteral("关闭");  // "Off"
    }));
  }

  void cancelAndFailuresWriteNothing() {
    const MessageLog shown;
    answer_.clear();  // the user cancels
    Export();
    QVERIFY(shown.Texts().isEmpty());
    QVERIFY(QDir(folder_.path()).isEmpty());

    // A folder that is a file: no user, root included, can write there.
    QFile blocker(folder_.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    answer_ = folder_.filePath(QStringLiteral("not-a-folder/list.csv"));
    Export();
    QCOMPARE(shown.Messages().size(), std::size_t(1));
    QCOMPARE(shown.Messages()[0].icon, MessageIcon::kExclamation);
    QVERIFY2(
        shown.Texts()[0].startsWith(QStringLiteral("The device list could not be written to ") +
                                    QDir::toNativeSeparators(answer_) + QLatin1Char('.')),
        qPrintable(shown.Texts()[0]));
  }
};

QTEST_MAIN(TestListExport)
#include "test_list_export.moc"
