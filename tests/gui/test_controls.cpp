// The skinned controls: the address entry as it is typed into, paging labels
// and clicks, text placement, picture button states, the animated picture,
// the scrolled picture and the recorded question boxes.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "controls/message_box.h"
#include "controls/page_labels.h"
#include "controls/scroll_bitmap_wnd.h"
#include "controls/t_button_picture.h"
#include "controls/t_ip_address_ctrl.h"
#include "controls/t_multi_pages.h"
#include "controls/t_picture.h"
#include "controls/text_placement.h"
#include "message_log.h"
#include "style/skin_paths.h"

namespace {
// SOURCE_DIR must expand to a string literal, because it is pasted onto the literal at compile
// time; the result is a path into the source tree's resources/Skin folder, so the tests read the
// skin files in place rather than from an installed copy.
QString SkinFile(const char* name) {
  return QStringLiteral(SOURCE_DIR "/resources/Skin/") + QLatin1String(name);
}

// Renders page labels the way the rows below write them, with kEllipsis shown as "...": {1,
// kEllipsis, 20} gives "1 ... 20", and an empty vector gives an empty string, which the "no pages"
// row relies on.
QString Text(const std::vector<int>& labels) {
  QStringList parts;
  for (int label : labels)
    parts << (label == kEllipsis ? QStringLiteral("...") : QString::number(label));
  return parts.join(QLatin1Char(' '));
}

// Types `keys` into whichever field has the focus: '<' is Backspace, '{' and
// '}' the arrow keys, '|' Ctrl+V; any other character is typed as it is.
void TypeInto(const QString& keys) {
  for (const QChar c : keys) {
    // The focus is looked up again for every key because typing can move it to another field, for
    // example after a third digit or a dot.
    QWidget* focus = QApplication::focusWidget();
    // QVERIFY returns from this function on failure, so the remaining keys are not typed.
    QVERIFY(focus);
    switch (c.unicode()) {
      case u'<':
        QTest::keyClick(focus, Qt::Key_Backspace);
        break;
      case u'{':
        QTest::keyClick(focus, Qt::Key_Left);
        break;
      case u'}':
        QTest::keyClick(focus, Qt::Key_Right);
        break;
      case u'|':
        QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
        break;
      default:
        // toLatin1 gives 0 for characters outside Latin-1, so key strings should stay ASCII.
        QTest::keyClick(focus, c.toLatin1());
    }
  }
}
// One data row for addressTyping; name becomes the QTest row name.
struct AddressTyping {
  const char* name;
  const char* before;     // the address shown when typing starts
  const char* clipboard;  // what '|' pastes
  const char* keys;       // as TypeInto takes them, from the first field on
  const char* text;       // the address entered
};

const AddressTyping kAddressTyping[] = {
    {"nothing typed is blank", "", "", "", ""},
    {"a whole address", "", "", "192.168.1.2", "192.168.1.2"},
    {"the dot after a move is swallowed", "", "", "192.168.5.10", "192.168.5.10"},
    {"over an address shown before", "10.77.1.254", "", "192.168.5.10", "192.168.5.10"},
    {"three digits move on", "", "", "10010020030", "100.100.200.30"},
    {"a field that takes no further digit moves on", "", "", "26.3034", "26.30.34.0"},
    {"a dot after a typed digit moves on", "", "", "1.2.3.4", "1.2.3.4"},
    {"a dot in an empty field stays", "", "", "..7", "7.0.0.0"},
    {"empty fields count as 0", "", "", "10.1", "10.1.0.0"},
    {"a number above 255 is refused", "", "", "256.1.1.1", "25.1.1.1"},
    {"the last field keeps 255", "", "", "1.1.1.2559", "1.1.1.255"},
    {"letters are refused", "", "", "1a.2b.3c.4d", "1.2.3.4"},
    {"backspace goes back a field", "", "", "10.20.3<<<5.7", "10.25.7.0"},
    {"arrows cross fields", "1.2.3.4", "", "}}1{{{9", "91.12.3.4"},
    {"a pasted address fills every field", "", "192.168.5.10", "1.2|", "192.168.5.10"},
    {"blanks around a pasted address", "10.0.0.1", " 172.16.0.9\n", "|", "172.16.0.9"},
    {"a pasted number stays in its field", "", "77", "10.|", "10.77.0.0"},
    {"a pasted part address is refused", "", "1.2.3", "9|", "9.0.0.0"},
    {"a pasted address out of range is refused", "", "1.2.3.256", "9|", "9.0.0.0"},
};
}  // namespace

// QTest runs each private slot as a test in declaration order, and a slot named X_data supplies
// the rows for slot X.
class TestControls : public QObject {
  Q_OBJECT
 private slots:
  // Every skin picture exists and loads, at the size its window gives it.
  void skinPictures() {
    int count = 0;
    // SkinFileNames reports the length of its list through count.
    const char* const* names = SkinFileNames(count);
    // The file name is the failure message, so a missing or unreadable picture is named.
    for (int i = 0; i < count; ++i) QVERIFY2(!QImage(SkinFile(names[i])).isNull(), names[i]);
    const struct {
      const char* name;
      QSize size;
    } sized[] = {{"main_bk.jpg", {1056, 674}},
                 {"main_left_bk.jpg", {137, 527}},
                 {"bt_menu_search_normal.bmp", {135, 46}},
                 {"bt_menu_wireless_down.bmp", {135, 46}},
                 {"close_normal.bmp", {26, 16}},
                 {"min_normal.bmp", {26, 16}},
                 {"help_normal.bmp", {26, 16}},
                 {"close_wait.bmp", {17, 15}},
                 {"web_other.bmp", {50, 16}},
                 {"web_chinese.bmp", {50, 16}},
                 {"bridge_other.bmp", {50, 16}},
                 {"bridge_chinese.bmp", {50, 16}},
                 {"write.bmp", {50, 16}}};
    for (const auto& picture : sized) QCOMPARE(QImage(SkinFile(picture.name)).size(), picture.size);
    // The help picture is larger than its page in both directions.
    const QSize help = QImage(SkinFile("help_other.jpg")).size();
    // The help picture must exceed its 905×583 page in both directions, so the help page always
    // scrolls both ways; both language versions must have the same size.
    QVERIFY(help.width() > 905 && help.height() > 583);
    QCOMPARE(QImage(SkinFile("help_chinese.jpg")).size(), help);
  }

  void skinPathsFollowTheLanguage() {
    // The same directory with 2052 yields the _chinese pictures, and with 1033 the _other ones;
    // the second call also shows that a trailing slash on the directory is not doubled.
    const SkinPaths chinese = BuildSkinPaths("/opt/app/Skin", 2052);
    QCOMPARE(QString::fromStdString(chinese.web), QStringLiteral("/opt/app/Skin/web_chinese.bmp"));
    QCOMPARE(QString::fromStdString(chinese.bridge),
             QStringLiteral("/opt/app/Skin/bridge_chinese.bmp"));
    QCOMPARE(QString::fromStdString(chinese.help),
             QStringLiteral("/opt/app/Skin/help_chinese.jpg"));
    const SkinPaths other = BuildSkinPaths("/opt/app/Skin/", 1033);
    QCOMPARE(QString::fromStdString(other.help), QStringLiteral("/opt/app/Skin/help_other.jpg"));
    QCOMPARE(QString::fromStdString(other.mainBackground),
             QStringLiteral("/opt/app/Skin/main_bk.jpg"));
    // signalStrength is indexed by strength, and index 5 maps to the file named
    // singal_strength5.bmp.
    QCOMPARE(QString::fromStdString(other.signalStrength[5]),
             QStringLiteral("/opt/app/Skin/singal_strength5.bmp"));
  }

  void addressTyping_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    for (const AddressTyping& c : kAddressTyping) {
      QTest::newRow(c.name) << QString::fromUtf8(c.before) << QString::fromUtf8(c.clipboard)
                            << QString::fromUtf8(c.keys) << QString::fromUtf8(c.text);
    }
  }
  void addressTyping() {
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    // The clipboard is filled before the control exists, so a '|' key in the row pastes this text.
    QApplication::clipboard()->setText(clipboard);
    CTIpAddressCtrl entry;
    // Most rows pass an empty address here; "over an address shown before" checks that typing
    // replaces one.
    entry.SetText(before);
    entry.show();
    // Waiting until the window is exposed lets focus and key events reach the fields.
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    entry.Field(0)->setFocus(Qt::TabFocusReason);
    // Selecting the whole first field makes the first typed character replace any address shown
    // before.
    entry.Field(0)->selectAll();  // as tabbing in selects it
    TypeInto(keys);
    // Text reads all four fields as one dotted address, with empty fields counted as 0.
    QCOMPARE(entry.Text(), text);
  }

  void addressRefusalShowsTheRange() {
    CTIpAddressCtrl entry;
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    entry.Field(0)->setFocus();
    TypeInto(QStringLiteral("25"));
    // "25" is still in range, so no hint is shown yet.
    QVERIFY(!QToolTip::isVisible());
    // The 6 would make 256, so the control refuses it and shows the range as a tooltip.
    TypeInto(QStringLiteral("6"));
    QCOMPARE(QToolTip::text(),
             QStringLiteral("Each part of the address is a number from 0 to 255."));
  }

  void addressPastedFromTheContextMenu() {
    QApplication::clipboard()->setText(QStringLiteral("10.77.3.4"));
    CTIpAddressCtrl entry;
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    bool pasted = false;
    // The zero-delay timer fires once the event loop turns again, which is expected to happen
    // while the context menu is open; it triggers the Paste action, and if no popup menu is active
    // it does nothing, so pasted stays false.
    QTimer::singleShot(0, [&pasted] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions()) {
        // startsWith lets the action text carry anything after "&Paste", such as a shortcut.
        if (action->text().startsWith(QStringLiteral("&Paste"))) {
          action->trigger();
          pasted = true;
        }
      }
      if (menu) menu->close();
    });
    // The menu is opened on the third field, yet the test expects a whole pasted address to fill
    // all four fields, not just that one.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            entry.Field(2)->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(entry.Field(2), &event);
    QVERIFY(pasted);
    QCOMPARE(entry.Text(), QStringLiteral("10.77.3.4"));
  }

  void addressSetText() {
    CTIpAddressCtrl entry;
    entry.SetText(QStringLiteral("10.77.1.254"));
    QCOMPARE(entry.Text(), QStringLiteral("10.77.1.254"));
    // The refused forms are too few parts, a part above 255, too many parts, a signed part and a
    // four-digit part; each one empties the control instead of keeping the previous valid address.
    for (const char* refused : {"1.2.3", "1.2.3.256", "1.2.3.4.5", "1.2.-3.4", "1.2.3.0004"}) {
      entry.SetText(QString::fromLatin1(refused));
      QVERIFY2(entry.Text().isEmpty(), refused);
    }
  }

  void pageLabels_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("labels");
    // Up to seven pages are all labelled; beyond that, the first and last always show, with
    // neighbours of the current page between them. With 20 pages, page 4 still shows the head 1 to
    // 5, page 5 switches to 1 ... 4 5 6 ... 20, and from page 17 the tail 16 to 20 is shown. With
    // 8 pages and page 5 current, the right-hand gap closes, giving 1 ... 4 5 6 7 8.
    QTest::newRow("no pages") << 0 << 1 << "";
    QTest::newRow("three pages") << 3 << 2 << "1 2 3";
    QTest::newRow("exactly seven") << 7 << 7 << "1 2 3 4 5 6 7";
    QTest::newRow("20, first") << 20 << 1 << "1 2 3 4 5 ... 20";
    QTest::newRow("20, fourth") << 20 << 4 << "1 2 3 4 5 ... 20";
    QTest::newRow("20, fifth") << 20 << 5 << "1 ... 4 5 6 ... 20";
    QTest::newRow("20, tenth") << 20 << 10 << "1 ... 9 10 11 ... 20";
    QTest::newRow("20, sixteenth") << 20 << 16 << "1 ... 15 16 17 ... 20";
    QTest::newRow("20, seventeenth") << 20 << 17 << "1 ... 16 17 18 19 20";
    QTest::newRow("20, eighteenth") << 20 << 18 << "1 ... 16 17 18 19 20";
    QTest::newRow("20, last") << 20 << 20 << "1 ... 16 17 18 19 20";
    QTest::newRow("eight pages, middle") << 8 << 5 << "1 ... 4 5 6 7 8";
  }
  void pageLabels() {
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(QString, labels);
    // PageLabels returns page numbers with kEllipsis in place of each gap.
    QCOMPARE(Text(PageLabels(count, current)), labels);
  }

  void pageLayout() {
    // "1" is narrow (32 px), "100" at 30 px wide gets 38 px; 3 px apart.
    const auto centred = LayoutPageButtons({7, 30}, 200, 40, kPagesCentre);
    QCOMPARE(centred.size(), 2u);
    QCOMPARE(centred[0].width, 32);
    QCOMPARE(centred[1].width, 38);
    QCOMPARE(centred[0].x, (200 - 73) / 2);
    QCOMPARE(centred[1].x, centred[0].x + 35);
    QCOMPARE(centred[0].y, 8);
    // Right alignment puts a 32 px button flush at 200 - 32 = 168, and when the strip is narrower
    // than the button it clamps to 0; left alignment starts 2 px in.
    QCOMPARE(LayoutPageButtons({7}, 200, 20, kPagesRight)[0].x, 168);
    QCOMPARE(LayoutPageButtons({7}, 20, 20, kPagesRight)[0].x, 0);
    QCOMPARE(LayoutPageButtons({7}, 200, 20, kPagesLeft)[0].x, 2);
    QCOMPARE(LayoutPageButtons({7}, 200, 20, kPagesLeft)[0].y, 0);
  }

  void pagingClicks() {
    CTMultiPages pages;
    pages.resize(400, 30);
    std::vector<std::pair<int, int>> messages;
    // Every click on another page reports the id given here (133) together with the page number.
    pages.SetNotify([&](int id, int page) { messages.emplace_back(id, page); }, 133);
    // A control that has not been given pages yet has zero pages.
    QCOMPARE(pages.PageCount(), 0);
    pages.SetPages(20, 1);
    pages.show();
    const auto clickButton = [&](int index) {
      QTest::mouseClick(&pages, Qt::LeftButton, {}, pages.ButtonRects()[index].center());
    };
    // With pages 1 of 20 the labels are "1 2 3 4 5 ... 20": index 0 is the current page and index
    // 5 the ellipsis, and neither click may report anything.
    clickButton(0);  // the current page
    clickButton(5);  // "..."
    QVERIFY(messages.empty());
    // Index 6 is page 20; clicking it reports once, makes 20 current and relabels around it.
    clickButton(6);  // 20
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0], std::make_pair(133, 20));
    QCOMPARE(pages.CurrentPage(), 20);
    QCOMPARE(Text(pages.Labels()), QStringLiteral("1 ... 16 17 18 19 20"));

    // Pressed on one button, released on another: nothing.
    QTest::mousePress(&pages, Qt::LeftButton, {}, pages.ButtonRects()[2].center());
    QTest::mouseRelease(&pages, Qt::LeftButton, {}, pages.ButtonRects()[3].center());
    QCOMPARE(messages.size(), 1u);

    // A current page above the count falls back to 1.
    pages.SetPages(3, 9);  // a page beyond the count shows page 1
    QCOMPARE(pages.CurrentPage(), 1);
  }

  void textPlacement_data() {
    QTest::addColumn<int>("placement");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QPoint>("at");
    // Window 100×40, text 30×10.
    QTest::newRow("left") << static_cast<int>(kPlaceLeft) << 50 << QPoint(52, 15);
    QTest::newRow("right") << static_cast<int>(kPlaceRight) << 10 << QPoint(58, 15);
    QTest::newRow("right past the edge") << static_cast<int>(kPlaceRight) << 90 << QPoint(0, 15);
    QTest::newRow("centre") << static_cast<int>(kPlaceCentre) << 7 << QPoint(35, 15);
    QTest::newRow("top left") << static_cast<int>(kPlaceTopLeft) << 7 << QPoint(0, 0);
    QTest::newRow("top centre") << static_cast<int>(kPlaceTopCentre) << 0 << QPoint(35, 0);
    QTest::newRow("bottom left") << static_cast<int>(kPlaceBottomLeft) << 0 << QPoint(0, 30);
    QTest::newRow("bottom centre") << static_cast<int>(kPlaceBottomCentre) << 0 << QPoint(35, 30);
    QTest::newRow("unknown") << 5 << 0 << QPoint(0, 0);
  }
  void textPlacement() {
    QFETCH(int, placement);
    QFETCH(int, offset);
    QFETCH(QPoint, at);
    QCOMPARE(PlaceText(placement, QSize(100, 40), QSize(30, 10), offset), at);
  }

  void textLargerThanButtonStaysInside() {
    // Text larger than its window is clamped to the origin rather than placed at a negative
    // position.
    QCOMPARE(PlaceText(kPlaceCentre, QSize(20, 10), QSize(30, 14), 0), QPoint(0, 0));
  }

  void buttonStates() {
    CTButtonPicture button;
    button.resize(135, 46);
    // The four pictures are given in order normal, down, selected, disabled; the disabled one does
    // not exist.
    button.SetImages(SkinFile("bt_menu_wireless_normal.bmp"), SkinFile("bt_menu_wireless_down.bmp"),
                     SkinFile("bt_menu_search_down.bmp"), SkinFile("missing.bmp"));
    button.SetTextColours(Qt::black, Qt::red);
    button.setText(QStringLiteral("Device status"));
    QCOMPARE(button.CurrentDrawState(), CTButtonPicture::kNormal);
    QCOMPARE(button.CurrentTextColour(), QColor(Qt::black));
    QVERIFY(!button.CurrentFont().bold());

    // Selection shows the third picture and switches the caption to the second colour in bold.
    button.SetSelected(true);  // drawn pressed, highlighted and bold
    QCOMPARE(button.CurrentPicture().toImage(),
             QPixmap(SkinFile("bt_menu_search_down.bmp")).toImage());
    QCOMPARE(button.CurrentTextColour(), QColor(Qt::red));
    QVERIFY(button.CurrentFont().bold());

    button.SetSelected(false);
    button.setEnabled(false);  // the chain stopped at the missing disabled picture
    QCOMPARE(button.CurrentDrawState(), CTButtonPicture::kDisabled);
    // A missing disabled picture leaves no picture at all instead of falling back to another
    // state's picture, and the caption turns grey whatever colours were set.
    QVERIFY(button.CurrentPicture().isNull());
    QCOMPARE(button.CurrentTextColour(), QColor(153, 153, 153));
  }

  // A picture smaller than the button is the face its caption is centred on;
  // a caption wider than the face is drawn smaller, never past the edges.
  void captionsSitOnThePictureFace() {
    CTButtonPicture button;
    button.resize(100, 34);
    // The picture is smaller than the 100×34 button, so the caption is centred on the picture's
    // own centre (40, 14) rather than the button's, within 1 px for rounding.
    button.SetImage(SkinFile("btn_search.bmp"));  // 80×28
    button.SetFontSpec(QStringLiteral("Arial"), 0, 15);
    button.setText(QStringLiteral("Search"));
    const QFont skinFont = button.CurrentFont();
    QVERIFY(qAbs(button.CaptionRect().center().x() - 40) <= 1);
    QVERIFY(qAbs(button.CaptionRect().center().y() - 14) <= 1);

    button.setText(QString::fromUtf8("设置透明网桥设置"));
    // A caption too wide for the face is drawn with a smaller pixel size and kept within x 0 to 79
    // of the 80 px face.
    QVERIFY(QFontInfo(button.CurrentFont()).pixelSize() < QFontInfo(skinFont).pixelSize());
    QVERIFY(button.CaptionRect().left() >= 0);
    QVERIFY(button.CaptionRect().right() < 80);

    // Stretched over the whole button, the picture leaves the whole button as face.
    button.resize(60, 20);
    button.setText(QStringLiteral("Set IP"));
    QVERIFY(qAbs(button.CaptionRect().center().x() - 30) <= 1);
    button.setText(QStringLiteral("A caption far too long for any button"));
    // Shrinking stops at kMinCaptionPixelSize, even if the caption still does not fit.
    QCOMPARE(QFontInfo(button.CurrentFont()).pixelSize(), CTButtonPicture::kMinCaptionPixelSize);
  }

  void missingNormalPictureMeansNone() {
    CTButtonPicture button;
    // Without a normal picture the button draws none in any state, even though the selected
    // picture exists.
    button.SetImages(SkinFile("missing.bmp"), SkinFile("bt_menu_search_down.bmp"),
                     SkinFile("bt_menu_search_down.bmp"), SkinFile("bt_menu_search_down.bmp"));
    button.SetSelected(true);
    QVERIFY(button.CurrentPicture().isNull());
  }

  void busyAnimation() {
    // QMovie checks on its own that the GIF is valid and has several frames, so a failure below
    // points at CTPicture rather than at the file.
    QMovie movie(SkinFile("wait_search.gif"));
    QVERIFY(movie.isValid());
    QVERIFY(movie.frameCount() > 1);

    CTPicture picture;
    QVERIFY(picture.LoadPicture(SkinFile("wait_search.gif")));
    QVERIFY(picture.IsAnimated());
    QCOMPARE(picture.size(), QSize(32, 32));
    // The first frame's delay is read from the file, in milliseconds.
    QCOMPARE(picture.FrameDelay(0), 80);
    QVERIFY(picture.Draw());
    QVERIFY(picture.IsPlaying());
    // Polls for up to 2000 ms until at least two frames have advanced, which shows the animation
    // timer runs.
    QTRY_VERIFY_WITH_TIMEOUT(picture.CurrentFrame() >= 2, 2000);
    // Unloading stops playback and drops all frames.
    picture.UnloadPicture();
    QVERIFY(!picture.IsPlaying());
    QCOMPARE(picture.FrameCount(), 0);

    // The same object can load a still picture after unloading; Draw succeeds without starting
    // playback.
    QVERIFY(picture.LoadPicture(SkinFile("btn_search.bmp")));
    QVERIFY(!picture.IsAnimated());
    QVERIFY(picture.Draw());
    QVERIFY(!picture.IsPlaying());
    QVERIFY(!picture.LoadPicture(SkinFile("missing.gif")));
  }

  void scrollBars_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    // Client 400×300.
    QTest::newRow("fits") << QSize(400, 300) << false << false;
    // Each bar takes kBarThickness from the other direction. At 800×290, the horizontal bar leaves
    // less than 290 px of height, so this row holds only if kBarThickness is above 10.
    QTest::newRow("wider only") << QSize(800, 200) << true << false;
    QTest::newRow("wider, the bar makes it taller") << QSize(800, 290) << true << true;
    QTest::newRow("taller only") << QSize(300, 900) << false << true;
    QTest::newRow("both") << QSize(1200, 960) << true << true;
  }
  void scrollBars() {
    QFETCH(QSize, picture);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    // BarsNeeded returns the horizontal need first and the vertical need second.
    const auto [h, v] = CScrollBitmapWnd::BarsNeeded(picture, QSize(400, 300));
    QCOMPARE(h, horizontal);
    QCOMPARE(v, vertical);
  }

  void scrollingThePicture() {
    CScrollBitmapWnd window;
    window.resize(400, 300);
    QVERIFY(window.LoadBitmap(SkinFile("help_other.jpg")));
    window.show();
    QScrollBar* vertical = window.VerticalBar();
    QVERIFY(window.HorizontalBar()->isVisible() && vertical->isVisible());
    // The vertical range ends where the picture's bottom meets the client height left after the
    // horizontal bar.
    QCOMPARE(vertical->maximum(),
             window.PictureSize().height() - (300 - CScrollBitmapWnd::kBarThickness));
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One single step moves the picture 5 px.
    QCOMPARE(window.Offset().y(), 5);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);  // page steps do nothing
    QCOMPARE(window.Offset().y(), 5);
    vertical->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(window.Offset().y(), vertical->maximum());
    // Once the window is larger than the picture, both bars hide and the offset returns to the
    // origin.
    window.resize(2000, 2000);  // now it fits: no bars, offsets back to 0
    QVERIFY(!vertical->isVisible());
    QCOMPARE(window.Offset(), QPoint(0, 0));
  }

  // A recorded question takes the answers set beforehand, in order, and is
  // cancelled when none is left; a log that ends forgets the answers it had.
  void questionsTakeTheAnswersSetAndCancelOtherwise() {
    {
      MessageLog log;
      // Answers queue in order; each question takes the next one, and a question with none left is
      // cancelled, returning false.
      log.AnswerNext(true);
      log.AnswerNext(false);
      // With a log alive, AskQuestion with a null parent records the message and returns the
      // queued answer instead of waiting on a box; the second and later questions leave the
      // caption empty.
      QVERIFY(AskQuestion(nullptr, QStringLiteral("Reboot"), QStringLiteral("first")));
      QVERIFY(!AskQuestion(nullptr, QString(), QStringLiteral("second")));
      QVERIFY(!AskQuestion(nullptr, QString(), QStringLiteral("third")));
      QCOMPARE(log.Texts(), (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                         QStringLiteral("third")}));
      QCOMPARE(log.Messages()[0].caption, QStringLiteral("Reboot"));
      for (const ShownMessage& message : log.Messages()) {
        QVERIFY(message.icon == MessageIcon::kQuestion);
      }
      // This answer is queued but never used, since the log ends at the closing brace.
      log.AnswerNext(true);
    }
    const MessageLog next;
    // The new log starts with no answers, so the leftover true from the previous log does not
    // carry over and this question is cancelled.
    QVERIFY(!AskQuestion(nullptr, QString(), QStringLiteral("again")));
  }
};

// QTEST_MAIN supplies main with a QApplication, which the widget tests need, and the .moc include
// is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
