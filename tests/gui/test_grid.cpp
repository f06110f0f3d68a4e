// The grid: header row and body cells through the style helpers, check boxes,
// pictures, in-place editing with its switch, sort indicator, texts wrapped to
// their cells, title tips and the cells' own tips, and columns resized by
// dragging.

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "controls/grid/grid_cell_painting.h"
#include "controls/grid/grid_ctrl.h"
#include "settings/app_settings.h"
#include "settings/setting_reader.h"
#include "style/style_helpers.h"

namespace {
// SOURCE_DIR comes from the build, so the pictures are read from the source tree.
QString SkinFile(const char* name) {
  return QStringLiteral(SOURCE_DIR "/resources/Skin/") + QLatin1String(name);
}

// The style of the Setting.ini the program ships with.
AppSettings ShippedStyle() {
  // The setting file is pointed at the shipped one only for this read, then set back, so the
  // choice does not outlast it.
  SetSettingFile(SOURCE_DIR "/resources/Setting.ini");
  AppSettings style = ReadAppSettings();
  SetSettingFile({});
  return style;
}

// Sends the event straight to the widget. The left button is named as the cause, while buttons
// gives what is held after it: left during a press or move, nothing on release.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, {});
  QApplication::sendEvent(widget, &event);
}
}  // namespace

class TestGrid : public QObject {
  Q_OBJECT
 private:
  // Defaults, not the shipped file, so colours and fonts checked here follow DefaultAppSettings.
  AppSettings style_ = DefaultAppSettings();

  // Row 0 becomes the header: a blank check-box column 20 wide, Location at 90 and Operate at 70.
  // Each appended row gets a check box, the text tower-N for its row number N, and picture 0. So
  // Fill(grid, 2) gives 3 rows.
  void Fill(CGridCtrl& grid, int rows) {
    grid.SetColumnCount(3);
    SetGridHeaderCell(style_, grid, 0, QString(), 20);
    SetGridHeaderCell(style_, grid, 1, QStringLiteral("Location"), 90);
    SetGridHeaderCell(style_, grid, 2, QStringLiteral("Operate"), 70);
    grid.SetCellCheckBox(0, 0);
    for (int i = 0; i < rows; ++i) {
      const int row = grid.AppendRow();
      grid.SetCellCheckBox(row, 0);
      SetGridCell(style_, grid, row, 1, QStringLiteral("tower-%1").arg(row));
      grid.SetItemImage(row, 2, 0);
    }
  }

 private slots:
  void headerAndBodyCells() {
    CGridCtrl grid;
    Fill(grid, 2);
    QCOMPARE(grid.GetRowCount(), 3);
    QCOMPARE(grid.GetColumnWidth(1), 90);
    const GridCell* header = grid.Cell(0, 1);
    QCOMPARE(header->text, QStringLiteral("Location"));
    QCOMPARE(*header->backgroundColour, ToQColor(style_.GridTitleBkColor));
    QCOMPARE(*header->textColour, ToQColor(style_.GridTextColor));
    QVERIFY(header->font->bold());
    QVERIFY(grid.GetRowHeight(0) > 0);

    QCOMPARE(grid.GetItemText(2, 1), QStringLiteral("tower-2"));
    // Body text takes GridTitleTextColor, while header text above takes GridTextColor.
    QCOMPARE(*grid.Cell(2, 1)->textColour, ToQColor(style_.GridTitleTextColor));
    QCOMPARE(grid.GetRowHeight(2), GridRowHeight);
    // The offline and online helpers change only the text colour, to TextUnlineColor and
    // TextOnlineColor.
    SetGridCellOffline(style_, grid, 1, 1, QStringLiteral("announced"));
    QCOMPARE(*grid.Cell(1, 1)->textColour, ToQColor(style_.TextUnlineColor));
    SetGridCellOnline(style_, grid, 1, 1, QStringLiteral("back"));
    QCOMPARE(*grid.Cell(1, 1)->textColour, ToQColor(style_.TextOnlineColor));

    grid.SetItemData(1, 1, 10);
    QCOMPARE(grid.GetItemData(1, 1), 10);
    // Reads and writes at row 9, column 9 of a 3-row grid are ignored.
    QCOMPARE(grid.GetItemText(9, 9), QString());  // outside: nothing, no crash
    grid.SetItemText(9, 9, QStringLiteral("x"));

    // Body rows go; the header row and its texts stay.
    grid.DeleteNonFixedRows();
    QCOMPARE(grid.GetRowCount(), 1);
    QCOMPARE(grid.GetItemText(0, 1), QStringLiteral("Location"));
  }

  void checkBoxesAndClicks() {
    CGridCtrl grid;
    Fill(grid, 2);
    QSignalSpy clicks(&grid, &CGridCtrl::cellClicked);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // The grid reports; the page decides what a click on a box means.
    const QRect box = grid.visualRect(grid.model()->index(1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(clicks.size(), 1);
    // The signal gives grid rows, where the header is row 0, so model row 1 is reported as row 2.
    // The click itself ticks nothing.
    QCOMPARE(clicks[0][0].toInt(), 2);
    QCOMPARE(clicks[0][1].toInt(), 0);
    QVERIFY(!grid.GetCheck(2, 0));
    grid.SetCheck(2, 0, true);
    QVERIFY(grid.GetCheck(2, 0));
    grid.SetCheck(2, 1, true);  // not a check-box cell
    QVERIFY(!grid.GetCheck(2, 1));

    // A click on the first header section reports row 0, whose box SetCheck can then tick.
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.horizontalHeader()->sectionPosition(0) + 5, 5));
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks[1][0].toInt(), 0);
    grid.SetCheck(0, 0, true);
    QVERIFY(grid.GetCheck(0, 0));

    // A disabled grid reports no click, even one made through ClickCell.
    grid.setEnabled(false);
    grid.ClickCell(1, 1);
    QCOMPARE(clicks.size(), 2);
  }

  void pictures() {
    CGridCtrl grid;
    grid.SetImageList(SkinFile("web_other.bmp"));
    QCOMPARE(grid.ImageCount(), 1);
    grid.SetImageList(SkinFile("line.bmp"), 50, 2);  // a 900-pixel strip cut in 18
    QCOMPARE(grid.ImageCount(), 18);
    // A file that cannot be read leaves no pictures at all, not the previous list.
    grid.SetImageList(SkinFile("missing.bmp"));
    QCOMPARE(grid.ImageCount(), 0);
  }

  void editingFollowsTheSwitch() {
    CGridCtrl grid;
    Fill(grid, 1);
    grid.resize(400, 300);
    grid.show();
    QSignalSpy begun(&grid, &CGridCtrl::editBegun);
    QSignalSpy ended(&grid, &CGridCtrl::editEnded);
    grid.ClickCell(1, 1);
    QCOMPARE(begun.size(), 0);  // switch off: no edit

    // The page turns the switch on from its click handler, before the grid edits.
    connect(&grid, &CGridCtrl::cellClicked, &grid,
            [&grid](int, int column) { grid.SetEditable(column == 1); });
    grid.ClickCell(1, 1);
    QCOMPARE(begun.size(), 1);
    QCOMPARE(begun[0][0].toInt(), 1);
    QVERIFY(grid.IsEditing());
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("ridge-east"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(ended.size(), 1);  // the delegate commits on the next turn of the loop
    QCOMPARE(ended[0][1].toInt(), 1);
    QCOMPARE(grid.GetItemText(1, 1), QStringLiteral("ridge-east"));
    QVERIFY(!grid.IsEditing());

    grid.ClickCell(1, 2);  // the page switched editing off for this column
    QCOMPARE(begun.size(), 1);
  }

  void sortIndicator() {
    CGridCtrl grid;
    Fill(grid, 1);
    // -1 means no column carries a sort indicator yet.
    QCOMPARE(grid.SortColumn(), -1);
    grid.SetSortIndicator(1, false);
    QCOMPARE(grid.SortColumn(), 1);
    QVERIFY(!grid.SortAscending());
    grid.SetSortIndicator(2, true);
    QCOMPARE(grid.SortColumn(), 2);
    QVERIFY(grid.SortAscending());
  }

  // With the shipped font the widest texts of the Status page fit its
  // starting widths: an address and a MAC on one line, a version of 20
  // characters in the lines of a row, header words whole.
  void shippedFontFitsTheStatusColumns_data() {
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    const auto body = [](const char* name, const char* text, int width, const QStringList& lines) {
      QTest::newRow(name) << false << QString::fromUtf8(text) << width << lines;
    };
    const auto header = [](const char* name, const char* text, int width,
                           const QStringList& lines) {
      QTest::newRow(name) << true << QString::fromUtf8(text) << width << lines;
    };
    body("address", "192.168.100.254", 102, {"192.168.100.254"});
    body("MAC", "02:01:00:00:00:01", 112, {"02:01:00:00:00:01"});
    // No lines given: the version only has to fit whole within the row height, wherever it breaks.
    body("20-character version", "KT1000-V3.0.12-24061", 60, {});
    body("long name", "Rooftop north mast 2", 90, {"Rooftop north", "mast 2"});
    body("operating mode", "Universal Repeater", 66, {"Universal", "Repeater"});
    body("Chinese name", "屋顶北侧天线", 90, {"屋顶北侧天线"});
    header("Serial", "Serial", 40, {"Serial"});
    // A key in two words breaks at the capital, with no space between the parts.
    header("a key in two words", "OperationMode", 66, {"Operation", "Mode"});
    header("two words", "Transparent bridge", 100, {"Transparent", "bridge"});
  }
  // The room for text is the width less a margin on each side. Header cells have no height limit
  // (-1), while body cells must fit in GridRowHeight.
  void shippedFontFitsTheStatusColumns() {
    QFETCH(bool, header);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    const AppSettings style = ShippedStyle();
    const QFont font = header ? GridHeaderFont(style) : GridBodyFont(style);
    const FittedCellText fitted =
        FitCellText(font, text, width - 2 * kGridTextMargin, header ? -1 : GridRowHeight);
    QVERIFY(fitted.complete);
    if (!lines.isEmpty()) QCOMPARE(fitted.lines, lines);
    // With spaces removed, the joined lines equal the text, so wrapping drops nothing but spaces.
    QCOMPARE(fitted.lines.join(QString()).remove(QLatin1Char(' ')),
             QString(text).remove(QLatin1Char(' ')));
  }

  void cutTextsEndInAnEllipsis() {
    QFont font;
    font.setPixelSize(12);
    const QString text = QStringLiteral("one two three four five six seven eight nine ten");
    const int lineHeight = QFontMetrics(font).height();
    // The height allows two lines plus one pixel, so the text is cut after two lines and the
    // second ends in an ellipsis (U+2026).
    const FittedCellText two = FitCellText(font, text, 60, 2 * lineHeight + 1);
    QVERIFY(!two.complete);
    QCOMPARE(two.lines.size(), 2);
    QVERIFY(two.lines[1].endsWith(QChar(0x2026)));
    // Even a cell lower than a line shows one.
    QCOMPARE(FitCellText(font, text, 60, 3).lines.size(), 1);
    // Without a height limit, the whole text fits.
    QVERIFY(FitCellText(font, text, 60).complete);
  }

  void columnsResizeByDragging() {
    CGridCtrl grid;
    Fill(grid, 1);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.horizontalHeader();
    // The last pixel of column 1 in viewport coordinates: pressing there grabs its resize handle.
    // A 40-pixel drag turns 90 into 130.
    const int border = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const QPoint grab(border, header->height() / 2);
    SendMouse(header->viewport(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
    SendMouse(header->viewport(), QEvent::MouseMove, grab + QPoint(40, 0), Qt::LeftButton);
    SendMouse(header->viewport(), QEvent::MouseButtonRelease, grab + QPoint(40, 0), {});
    QCOMPARE(grid.GetColumnWidth(1), 130);

    // A header text squeezed into more lines makes the header row taller.
    const int oneLine = grid.GetRowHeight(0);
    // At 30 pixels, Location needs more lines.
    grid.SetColumnWidth(1, 30);
    QVERIFY(grid.GetRowHeight(0) > oneLine);
  }

  void titleTipsOnlyForCutTexts() {
    CGridCtrl grid;
    Fill(grid, 2);
    grid.resize(400, 300);
    grid.show();
    SetGridCell(style_, grid, 1, 1,
                QStringLiteral(
                    "a very long location name that cannot fit in the three lines this cell has"));
    // Model row 0 is grid row 1, which holds the long text. Model row 1 is grid row 2 with
    // tower-2, which fits and so gets no tip.
    const QPoint cut = grid.visualRect(grid.model()->index(0, 1)).center();
    const QPoint fits = grid.visualRect(grid.model()->index(1, 1)).center();
    QCOMPARE(grid.TitleTipAt(cut),
             QStringLiteral(
                 "a very long location name that cannot fit in the three lines this cell has"));
    QCOMPARE(grid.TitleTipAt(fits), QString());
  }

  // A cell's own tip comes before its cut text; the tip shows in lines of a
  // readable width and shows a device's text as it stands, never as markup.
  void ownTipsInLinesAndAsTheyStand() {
    CGridCtrl grid;
    Fill(grid, 2);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QString tip = QStringLiteral("<b>mast</b> ") + QString(40, QLatin1Char('x')) +
                        QStringLiteral(
                            " is a device whose reason to be shown here takes more "
                            "than one line of any tip, however wide the screen.");
    // Grid row 2 is model row 1, the cell under the point below. That cell's text fits, so any tip
    // there is its own.
    grid.SetItemTip(2, 1, tip);
    const QPoint at = grid.visualRect(grid.model()->index(1, 1)).center();
    QCOMPARE(grid.TitleTipAt(at), tip);

    // The same event the viewport gets when the mouse rests.
    QHelpEvent rest(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &rest);
    QLabel* shown = nullptr;
    // Qt shows a tip as a top-level QLabel named qtooltip_label. The visible one is the tip just
    // shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
        shown = qobject_cast<QLabel*>(widget);
    }
    QVERIFY(shown);
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): QVERIFY returned if it was null
    QVERIFY2(shown->text().contains(QLatin1String("&lt;b&gt;mast&lt;/b&gt;")),
             qPrintable(shown->text()));
    // The tip is broken into lines with <br>, and the check below keeps it narrower than 600
    // pixels.
    QVERIFY(shown->text().contains(QLatin1String("<br>")));
    QVERIFY(shown->width() < 600);
  }
};

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
