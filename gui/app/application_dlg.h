#pragma once
// CApplicationDlg: the frameless main window. A banner with three caption
// buttons (help, minimise, close) and the window dragged by its background;
// the menu on the left and the page container on the right. Minimising hides
// the window to the notification area, or, on a desktop without one,
// minimises it so that it can always be reached again. The first time the
// window shows, the pages are told that the program has started (the Status
// page then searches, unless SearchAtStart in Setting.ini is 0).
//
// Owns the menu, the container and the tray icon. User-interface thread only.

#include <QUrl>
#include <functional>
#include <memory>

#include "app/child_dlg.h"
#include "controls/t_dialog.h"

struct CApplicationApp;
class CMenuDlg;
class CShellServices;
class CTButtonPicture;
class QMenu;
class QSystemTrayIcon;

struct MainWindowOptions {
  // Whether the desktop has a notification area; unset asks Qt.
  std::optional<bool> trayAvailable;
  // Opens the help addresses; unset uses the desktop's browser.
  std::function<void(const QUrl&)> openUrl;
  CChildDlg::PageFactory pageFactory;
  // The page services the window gives its menu and container to while it
  // lives; none for a window without devices.
  CShellServices* services = nullptr;
};

class CApplicationDlg : public CTDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 1056;
  static constexpr int kHeight = 674;
  // Help menu item identifiers and the language keys of their addresses.
  struct HelpItem {
    int id;
    const char* label;
    const char* urlKey;
  };
  static const std::array<HelpItem, 4>& HelpItems();

  CApplicationDlg(const CApplicationApp& app, MainWindowOptions options, QWidget* parent = nullptr);
  ~CApplicationDlg() override;

  CMenuDlg* Menu() const { return menu_; }
  CChildDlg* Container() const { return container_; }
  bool HasTray() const { return tray_ != nullptr; }

  // The minimise button: to the notification area, or minimised without one.
  void MinimiseToTray();
  // Double-click on the tray icon, or "Show Utility".
  void ShowFromTray();
  // The help menu as the help button shows it (translated): the four help
  // addresses and the about box.
  std::unique_ptr<QMenu> BuildHelpMenu();
  std::unique_ptr<QMenu> BuildTrayMenu();
  void OpenHelpAddress(const char* urlKey);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;

  // The about box, modal.
  void ShowAbout();

 private:
  void ShowHelpMenu();

  const CApplicationApp& app_;
  MainWindowOptions options_;
  CTButtonPicture* help_;
  CTButtonPicture* minimise_;
  CTButtonPicture* close_;
  CMenuDlg* menu_;
  CChildDlg* container_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QMenu> trayMenu_;
  bool started_ = false;
};
