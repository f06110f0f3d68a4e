// Translating windows and menus with the shipped Chinese language file, the
// texts that Qt or the pictures would otherwise show in English, and a check
// that every text the code translates has an entry in each shipped language
// file.

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>

#include "app/application_dlg.h"
#include "controls/message_box.h"
#include "controls/t_dialog.h"
#include "i18n/language.h"
#include "model/device_text.h"
#include "rules/bridge/bridge_settings.h"
#include "style/application_app.h"
#include "translation/qt_translations.h"
#include "translation/window_translation.h"
#include "util/ini_file.h"

namespace {
const std::string kResources = SOURCE_DIR "/resources/";
}  // namespace

class TestTranslation : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    LoadLanguage(kResources);
    QCOMPARE(LanguageId(), 2052);
    QCOMPARE(QString::fromStdString(LanguageName()), QStringLiteral("Chinese"));
  }

  void dialogTexts() {
    CTDialog dialog;
    dialog.setWindowTitle(QStringLiteral("System tool"));
    auto* label = new QLabel(QStringLiteral("Device status"), &dialog);
    auto* dots = new QPushButton(QStringLiteral("..."), &dialog);
    auto* edit = new QLineEdit(QStringLiteral("Device status"), &dialog);
    auto* combo = new QComboBox(&dialog);
    combo->addItem(QStringLiteral("15"), 15);
    combo->addItem(QStringLiteral("Search"), 30);
    combo->addItem(QStringLiteral("Stop"), 50);
    combo->setCurrentIndex(2);
    auto* unknown = new QLabel(QStringLiteral("Not in any language file"), &dialog);

    TranslateWindow(&dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("系统工具"));
    QCOMPARE(label->text(), QStringLiteral("设备状态"));
    QCOMPARE(dots->text(), QStringLiteral("..."));
    QCOMPARE(edit->text(), QStringLiteral("Device status"));  // data, not a label
    QCOMPARE(combo->itemText(1), QStringLiteral("搜索"));
    QCOMPARE(combo->itemText(0), QStringLiteral("15"));
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(combo->itemData(2).toInt(), 50);  // the page size stays with its item
    QCOMPARE(unknown->text(), QStringLiteral("Not in any language file"));

    // A second pass translates nothing again, so a translation never becomes a key.
    label->setText(QStringLiteral("Device reboot"));
    TranslateWindow(&dialog);
    QCOMPARE(label->text(), QStringLiteral("Device reboot"));
  }

  void menuKeepsItsStructure() {
    QMenu root;
    QMenu* help = root.addMenu(QStringLiteral("Help"));
    QAction* product = help->addAction(QStringLiteral("Product"));
    product->setObjectName(QStringLiteral("32774"));
    help->addSeparator();
    help->addAction(QStringLiteral("Contact Us"));
    TranslateMenu(&root);
    QCOMPARE(root.actions().front()->text(), QStringLiteral("帮助"));
    QCOMPARE(root.actions().front()->menu(), help);
    QCOMPARE(product->text(), QStringLiteral("产品"));
    QCOMPARE(product->objectName(), QStringLiteral("32774"));
    QCOMPARE(help->actions().last()->text(), QStringLiteral("联系我们"));
    QCOMPARE(help->actions().size(), 3);
  }

  void bannerBoxesAndRecordTexts() {
    CApplicationApp app;
    app.skin = BuildSkinPaths(SOURCE_DIR "/resources/Skin", LanguageId());
    CApplicationDlg window(app, {false, {}, [](int, QWidget*) -> QWidget* { return nullptr; }});
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("bannerTitle"))->text(),
             QStringLiteral("无线设备管理器"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("bannerTagline"))->text(),
             QStringLiteral("查找  ·  配置  ·  桥接  ·  升级"));

    const auto box = MakeMessageBox(nullptr, {MessageIcon::kQuestion, {}, {}},
                                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

    QCOMPARE(QString::fromStdString(ChannelText(0)), QStringLiteral("自动"));
    QCOMPARE(QString::fromStdString(WorkModeText(3)), QStringLiteral("万能中继"));
    for (int mode = 1; mode <= 7; ++mode) {
      const QString text = QString::fromStdString(WorkModeText(mode));
      QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
               qPrintable(text));
    }
  }

  // The four help entries open four sections of the README, each of which
  // exists (under a heading whose anchor is the section's name).
  void helpEntriesOpenTheirReadmeSections() {
    CApplicationApp app;
    std::vector<QUrl> opened;
    CApplicationDlg window(app, {false, [&opened](const QUrl& url) { opened.push_back(url); },
                                 [](int, QWidget*) -> QWidget* { return nullptr; }});
    for (const auto& item : CApplicationDlg::HelpItems()) window.OpenHelpAddress(item.urlKey);
    QFile readme(QStringLiteral(SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QStringList anchors;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1String("## "))) {
        anchors << line.mid(3).trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
      }
    }
    const QStringList sections = {QStringLiteral("product"), QStringLiteral("support"),
                                  QStringLiteral("contact-us"), QStringLiteral("help")};
    QCOMPARE(opened.size(), std::size_t(4));
    for (std::size_t i = 0; i < opened.size(); ++i) {
      QVERIFY(opened[i].isLocalFile());
      QVERIFY(opened[i].toLocalFile().endsWith(QLatin1String("/README.md")));
      QCOMPARE(opened[i].fragment(), sections[int(i)]);
      QVERIFY2(anchors.contains(sections[int(i)]), qPrintable(sections[int(i)]));
    }
  }

  // Texts that were wrong in Chinese: the survey's Scan button read
  // "Browse", as the upgrade's file button does, and the mode-switch message
  // kept an English "Off".
  void buttonsAndMessagesInChinese() {
    QCOMPARE(Tr("Scan"), QStringLiteral("浏览"));
    QCOMPARE(Tr("Scan_AP"), QStringLiteral("扫描"));
    QVERIFY(!Tr(kModeSwitchMessage).contains(QStringLiteral("Off")));
  }

  // Qt's own texts follow the program's language: the file dialogs' columns
  // and places, the edit boxes' context menus.
  void qtsOwnTextsInChinese() {
    QVERIFY2(InstallQtTranslations(*QCoreApplication::instance()),
             "Qt's translations (qt6-translations-l10n, scripts/setup.sh) are installed");
    QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Name"), QStringLiteral("名称"));
    QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Date Modified"),
             QStringLiteral("修改日期"));
    QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Computer"), QStringLiteral("计算机"));
    QVERIFY(!QCoreApplication::translate("QLineEdit", "&Undo").contains(QStringLiteral("Undo")));
  }

  void caseOfTheKeyDoesNotMatter() {
    QCOMPARE(Tr("DEVICE STATUS"), QStringLiteral("设备状态"));
    QCOMPARE(Tr("device status"), QStringLiteral("设备状态"));
  }

  // Every text the code passes to the translation (Tr, TrKey, TextKey,
  // TranslateText with a literal, which may be split into adjacent literals
  // over several lines) has an entry in every shipped language file other
  // than English, and the identifier keys (help addresses, field labels)
  // exist in English too.
  void everyTranslatedTextHasAnEntry() {
    const QRegularExpression call(QString::fromLatin1(
        "(?:\\bTr|\\bTrKey|\\bTextKey|\\bTranslateText)\\(((?:\\s*\"(?:[^\"\\\\]|"
        "\\\\.)*\")+)\\s*\\)"));
    const QRegularExpression literal(QString::fromLatin1("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList keys;
    for (const char* folder : {"core", "gui", "cli"}) {
      QDirIterator files(QStringLiteral(SOURCE_DIR "/") + QLatin1String(folder),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
      while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (const auto& match : call.globalMatch(source)) {
          QString key;
          for (const auto& part : literal.globalMatch(match.captured(1))) key += part.captured(1);
          if (!key.isEmpty()) keys << key;
        }
      }
    }
    keys.removeDuplicates();
    QVERIFY2(keys.size() > 30, "the scan found the program's texts");

    const std::string languageIni = kResources + "Languages/Language.ini";
    QStringList missing;
    for (const char* name : {"Chinese", "English"}) {
      QVERIFY(!ReadIniString(languageIni, "LCID", name == std::string("Chinese") ? "2052" : "1033",
                             "", 1023)
                   .empty());
      const std::string file = kResources + "Languages/" + name + ".lng";
      for (const QString& key : keys) {
        // Keys that are identifiers rather than English words need an English text too.
        const bool needed = name != std::string("English") || key.contains(QLatin1Char('_')) ||
                            key == QLatin1String("DIZOdariridav");
        if (needed && ReadIniString(file, "ProgramOutStr", key.toStdString(), "", 1023).empty()) {
          missing << QStringLiteral("%1: %2").arg(QLatin1String(name), key);
        }
      }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
  }

  // The first entry of a key wins: a later one with another text is never
  // shown, and two texts that share a key (a button "Scan" that browses for
  // a file and one that scans for access points) cannot both be right.
  void noKeyHasTwoTexts() {
    QStringList clashes;
    for (const char* name : {"Chinese", "English"}) {
      QFile file(QString::fromStdString(kResources + "Languages/" + name + ".lng"));
      QVERIFY(file.open(QIODevice::ReadOnly));
      QMap<QString, QString> texts;
      for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')) || equals <= 0) {
          continue;
        }
        const QString key = line.left(equals).trimmed().toLower();
        const QString text = line.mid(equals + 1).trimmed();
        if (!texts.contains(key)) {
          texts.insert(key, text);
        } else if (texts[key] != text) {
          clashes
              << QStringLiteral("%1: %2 = %3 | %4").arg(QLatin1String(name), key, texts[key], text);
        }
      }
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("\n"))));
  }
};

QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
