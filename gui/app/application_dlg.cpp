/*
 * Builds the frameless main window. It holds a background picture with banner texts, picture
 * buttons for help, minimise and close, an optional tray icon with its menu, and the menu and page
 * container side by side. The menu's pageSelected drives the container's ShowPage. Help entries
 * come from a static table; each translated address is either a web address or a shipped file
 * found by FindProgramResource. It opens through options_.openUrl when that is set, otherwise
 * through QDesktopServices. The first show schedules the container's start-up work when the style
 * asks for a search at start.
 */
#include "app/application_dlg.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/about_dlg.h"
#include "app/menu_dlg.h"
#include "app/shell_services.h"
#include "controls/t_button_picture.h"
#include "controls/t_static.h"
#include "style/application_app.h"
#include "translation/window_translation.h"
#include "util/program_paths.h"

namespace {
constexpr int kTrayTipLimit = 127;

// The banner's title and tagline, written over the background picture in the
// program's language.
void AddBannerTexts(const CApplicationApp& app, QWidget* window) {
  // Each entry gives one label's object name, text, font weight, pixel height, colour and place;
  // the loop below makes one label per entry.
  const struct {
    const char* name;
    QString text;
    int weight;
    int pixels;
    QColor colour;
    QRect at;
  } texts[] = {
      {"bannerTitle", Tr("Wireless Device Manager"), 700, 25, QColor(255, 255, 255),
       QRect(88, 14, 600, 34)},
      {"bannerTagline",
       QStringList{Tr("Find"), Tr("Configure"), Tr("Bridge"), Tr("Upgrade")}.join(
           QStringLiteral("  \u00b7  ")),
       0, 13, QColor(200, 224, 244), QRect(90, 48, 600, 22)},
  };
  for (const auto& banner : texts) {
    auto* label = new CTStatic(banner.text, window);
    label->setObjectName(QString::fromLatin1(banner.name));
    // A negative height is the characters' own height in pixels.
    label->SetStaticStyle(FontFace(app.style), banner.weight, -banner.pixels, banner.colour,
                          ToQColor(app.style.ChildBkColor));
    label->setGeometry(banner.at);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);  // the banner drags the window
  }
}
}  // namespace

const std::array<CApplicationDlg::HelpItem, 4>& CApplicationDlg::HelpItems() {
  // Built once on first call. BuildHelpMenu pairs entry i with the i-th help picture, so the order
  // here must match its picture list.
  static const std::array<HelpItem, 4> items = {{
      {32774, TextKey("Product"), TextKey("Product_url")},
      {32775, TextKey("Support"), TextKey("Support_url")},
      {32779, TextKey("Contact Us"), TextKey("Contact_url")},
      {57670, TextKey("Help"), TextKey("Help_url")},
  }};
  return items;
}

CApplicationDlg::CApplicationDlg(const CApplicationApp& app, MainWindowOptions options,
                                 QWidget* parent)
    : CTDialog(parent),
      app_(app),
      options_(std::move(options)),
      help_(new CTButtonPicture(this)),
      minimise_(new CTButtonPicture(this)),
      close_(new CTButtonPicture(this)) {
  setObjectName(QStringLiteral("CApplicationDlg"));
  // With no frame, the window moves by dragging its background, and its system menu opens from the
  // banner.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral(APP_PROGRAM_NAME));
  const QIcon icon(app_.SkinFile(app_.skin.icon));
  setWindowIcon(icon);
  TranslateWindow(this);

  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app_.style.ChildBkColor));
  SetBackgroundImage(app_.SkinFile(app_.skin.mainBackground));
  SetDragToMove(true);
  AddBannerTexts(app_, this);

  // Dialog units (647,2), (666,2), (684,2), each 17×10.
  const struct {
    CTButtonPicture* button;
    const char* name;
    int x;
    const char* tip;
    // These references bind to fields of app_.skin, which outlive the loop.
    const std::string& picture;
  } captions[] = {{help_, "1001", 971, TextKey("Info"), app_.skin.helpButton},
                  {minimise_, "1002", 999, TextKey("Min"), app_.skin.minimiseButton},
                  {close_, "1000", 1026, TextKey("Close"), app_.skin.closeButton}};
  for (const auto& caption : captions) {
    caption.button->setObjectName(QString::fromLatin1(caption.name));
    caption.button->setGeometry(caption.x, 3, 26, 16);
    caption.button->setToolTip(Tr(caption.tip));
    caption.button->SetImage(app_.SkinFile(caption.picture));
  }
  connect(close_, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(minimise_, &QAbstractButton::clicked, this, &CApplicationDlg::MinimiseToTray);
  connect(help_, &QAbstractButton::clicked, this, &CApplicationDlg::ShowHelpMenu);

  // An option set by the caller overrides the platform's answer; value_or evaluates the platform
  // query even then.
  const bool trayAvailable =
      options_.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
  if (trayAvailable) {
    tray_ = std::make_unique<QSystemTrayIcon>(icon);
    tray_->setObjectName(QStringLiteral("tray"));
    // The tooltip is cut to kTrayTipLimit characters; a shorter text is kept whole.
    tray_->setToolTip(Tr("DIZOdariridav").left(kTrayTipLimit));
    // Kept as a member, because setting a context menu does not give the tray icon ownership of
    // it.
    trayMenu_ = BuildTrayMenu();
    tray_->setContextMenu(trayMenu_.get());
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::DoubleClick) ShowFromTray();
            });
    tray_->show();
  }

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres the window on the primary screen's free area; with no screen it stays where Qt puts
    // it.
    move(screen->availableGeometry().center() - rect().center());
  }

  // The menu strip sits at the left below the banner, and the page container starts at its right
  // edge, 86 pixels down. Both are turned into plain child widgets.
  menu_ = new CMenuDlg(app_, this);
  menu_->setWindowFlags(Qt::Widget);
  menu_->move(0, 158);
  menu_->show();
  container_ = new CChildDlg(app_, options_.pageFactory, this);
  container_->setWindowFlags(Qt::Widget);
  container_->move(menu_->width(), 86);
  container_->show();
  connect(menu_, &CMenuDlg::pageSelected, container_, &CChildDlg::ShowPage);
  // Services get the menu and container here; the destructor detaches them before Qt deletes the
  // children.
  if (options_.services) options_.services->Attach(menu_, container_);
}

CApplicationDlg::~CApplicationDlg() {
  if (options_.services) options_.services->Attach(nullptr, nullptr);
  if (tray_) tray_->hide();
}

void CApplicationDlg::MinimiseToTray() {
  // Without a tray, hiding would leave no way back to the window, so it is minimised instead.
  if (tray_) {
    hide();
  } else {
    showMinimized();
  }
}

void CApplicationDlg::ShowFromTray() {
  showNormal();
  raise();
  activateWindow();
}

// Made afresh on each click; the root holds only the Help submenu, which ShowHelpMenu opens on its
// own.
std::unique_ptr<QMenu> CApplicationDlg::BuildHelpMenu() {
  auto root = std::make_unique<QMenu>();
  root->setObjectName(QStringLiteral("131"));
  QMenu* help = root->addMenu(TrKey("Help"));
  help->setObjectName(QStringLiteral("131.0"));
  const std::string* pictures[] = {&app_.skin.helpProduct, &app_.skin.helpSupport,
                                   &app_.skin.helpContact, &app_.skin.helpHelp};
  for (std::size_t i = 0; i < HelpItems().size(); ++i) {
    const HelpItem& item = HelpItems()[i];
    QAction* action = help->addAction(QIcon(app_.SkinFile(*pictures[i])), TrKey(item.label));
    action->setObjectName(QString::number(item.id));
    connect(action, &QAction::triggered, this, [this, key = item.urlKey] { OpenHelpAddress(key); });
  }
  help->addSeparator();
  QAction* about =
      help->addAction(QIcon(app_.SkinFile(app_.skin.icon)), TrKey("About Application..."));
  about->setObjectName(QStringLiteral("about"));
  connect(about, &QAction::triggered, this, &CApplicationDlg::ShowAbout);
  TranslateMenu(root.get());
  return root;
}

std::unique_ptr<QMenu> CApplicationDlg::BuildTrayMenu() {
  auto root = std::make_unique<QMenu>();
  root->setObjectName(QStringLiteral("132"));
  QAction* show = root->addAction(TrKey("Show Utility"));
  show->setObjectName(QStringLiteral("32781"));
  connect(show, &QAction::triggered, this, &CApplicationDlg::ShowFromTray);
  QAction* exit = root->addAction(TrKey("Exit"));
  exit->setObjectName(QStringLiteral("32782"));
  connect(exit, &QAction::triggered, this, &QDialog::accept);
  TranslateMenu(root.get());
  return root;
}

void CApplicationDlg::OpenHelpAddress(const char* urlKey) {
  // A web address opens in the browser; a plain file name, with a section
  // after '#', is a document shipped with the program.
  const QString text = Tr(urlKey);
  QUrl address(text);
  if (!text.contains(QLatin1String("://"))) {
    // "README.md#support" gives the file "README.md" and the section "support"; text without '#'
    // gives an empty section.
    const QString file = text.section(QLatin1Char('#'), 0, 0);
    const QString section = text.section(QLatin1Char('#'), 1);
    address = QUrl::fromLocalFile(
        QString::fromStdString(FindProgramResource(file.toStdString()).string()));
    if (!section.isEmpty()) address.setFragment(section);
  }
  if (options_.openUrl) {
    options_.openUrl(address);
  } else {
    QDesktopServices::openUrl(address);
  }
}

void CApplicationDlg::ShowHelpMenu() {
  const std::unique_ptr<QMenu> root = BuildHelpMenu();
  raise();
  activateWindow();
  // exec blocks until the menu closes, so the root menu it belongs to lives long enough and is
  // freed on return.
  QMenu* help = root->actions().front()->menu();
  help->exec(QCursor::pos() + QPoint(-6, 30));
}

void CApplicationDlg::showEvent(QShowEvent* event) {
  CTDialog::showEvent(event);
  // Later shows, such as a return from the tray, do not repeat the start-up work.
  if (started_) return;
  started_ = true;
  // Once the window is drawn, so the user sees the search begin.
  if (app_.style.SearchAtStart != 0) {
    // A SearchAtStart of 0 turns this off; the container is the receiver, so the call is dropped
    // if it is gone.
    QTimer::singleShot(0, container_, &CChildDlg::OnProgramStarted);
  }
}

void CApplicationDlg::contextMenuEvent(QContextMenuEvent* event) {
  // The window has no title bar, so its system menu opens from the banner.
  if (event->pos().y() >= 86) return;
  QMenu menu;
  menu.setObjectName(QStringLiteral("system"));
  menu.addAction(Tr("Minimize"), this, &CApplicationDlg::MinimiseToTray);
  menu.addAction(Tr("Close"), this, &QDialog::accept);
  menu.addSeparator();
  menu.addAction(Tr("About Application..."), this, &CApplicationDlg::ShowAbout);
  menu.exec(event->globalPos());
}

void CApplicationDlg::ShowAbout() {
  // Modal on the stack: exec returns when the user presses OK or closes the dialog.
  CAboutDlg about(app_, this);
  about.exec();
}
