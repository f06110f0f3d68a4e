// The main window on each page, the help menu, the boxes of an address that
// could not be opened and of failures the program goes on after, where an
// export went, Qt's file dialog, and the wait dialog.

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/address_opener.h"
#include "app/application_dlg.h"
#include "app/menu_dlg.h"
#include "controls/message_box.h"
#include "forms/wait_dialog.h"
#include "i18n/fill_numbers.h"
#include "i18n/language.h"
#include "pages/page_ids.h"
#include "style/application_app.h"
#include "tools/screenshots/shot_support.h"
#include "translation/window_translation.h"
#include "util/program_paths.h"

void TakeMainWindowShots(const ShotContext& context) {
  CApplicationDlg& window = context.window;
  const struct {
    int page;
    const char* name;
  } pages[] = {{kStatusPage, "status"},          {kManagementPage, "management"},
               {kBridgePage, "bridge"},          {kRebootPage, "reboot"},
               {kUpgradePage, "upgrade"},        {kRestorePage, "restore"},
               {kSystemToolPage, "system_tool"}, {kInstallHelpPage, "install_help"}};
  for (const auto& page : pages) {
    window.Menu()->Select(page.page);
    Save(context, GrabScreenArea(window.frameGeometry()),
         QStringLiteral("main_%1").arg(QLatin1String(page.name)));
  }

  {
    std::unique_ptr<QMenu> root(window.BuildHelpMenu());
    QMenu* help = root->actions().front()->menu();
    help->popup(window.mapToGlobal(QPoint(971 - 6, 19 + 30)));
    if (!QTest::qWaitForWindowExposed(help)) CountFailure();
    // The menu may reach past the window's edge, as it does on a desktop.
    Save(context, GrabScreenArea(window.frameGeometry().united(help->frameGeometry())),
         QStringLiteral("help_menu"));
    help->hide();
  }

  {
    // What the program says when a device's web page cannot be opened.
    const auto box =
        MakeMessageBox(&window,
                       {MessageIcon::kExclamation, QString(),
                        Tr("Could not open this address. Copy it and open it yourself:") +
                            QStringLiteral("\n\nhttp://192.168.100.254"),
                        true},
                       QMessageBox::Ok);
    ShowForShot(*box, window.geometry().center() - box->rect().center());
    Save(context, GrabScreenArea(box->frameGeometry().adjusted(-20, -20, 20, 20)),
         QStringLiteral("address_message"));
  }

  // A message box as the program shows it, over the window.
  const auto shootMessage = [&](const QString& title, const QString& text, const char* name) {
    const auto box =
        MakeMessageBox(&window, {MessageIcon::kExclamation, title, text, true}, QMessageBox::Ok);
    ShowForShot(*box, window.geometry().center() - box->rect().center());
    Save(context, GrabScreenArea(box->frameGeometry().adjusted(-20, -20, 20, 20)),
         QLatin1String(name));
  };
  {
    // A help entry without a viewer: the document's path and its section.
    QUrl help =
        QUrl::fromLocalFile(QString::fromStdString(FindProgramResource("README.md").string()));
    help.setFragment(QStringLiteral("help"));
    shootMessage(QString(),
                 Tr("Could not open this address. Copy it and open it yourself:") +
                     QStringLiteral("\n\n") + CAddressOpener::ShownAddress(help),
                 "help_address_message");
  }
  // Failures that leave the program running say why.
  shootMessage(QStringLiteral(APP_PROGRAM_NAME),
               Tr("The program cannot reach the devices.") +
                   QStringLiteral("\n\ncannot open the device ports (UDP port 9786: cannot bind "
                                  "it: Permission denied)"),
               "start_no_device_ports");
  shootMessage(QString(),
               Tr("The device list cannot be read: %s")
                   .replace(QStringLiteral("%s"), QStringLiteral("database or disk is full")),
               "list_unreadable");
  shootMessage(QString(),
               Tr("The log folder cannot be opened: %s")
                   .replace(QStringLiteral("%s"),
                            QStringLiteral("cannot make the folder "
                                           "\"/home/ana/.local/state/Application\": Permission "
                                           "denied")),
               "log_folder_unavailable");

  {
    // Where an exported list went.
    const auto box = MakeMessageBox(
        &window,
        {MessageIcon::kNone, QString(),
         QString::fromStdString(
             FillNumbers(TranslateText("The device list was written to %s (%d devices)."), {5}))
             .replace(QStringLiteral("%s"),
                      QStringLiteral("/home/ops/Documents/devices-20240901-0930.csv")),
         true},
        QMessageBox::Ok);
    ShowForShot(*box, window.geometry().center() - box->rect().center());
    Save(context, GrabScreenArea(box->frameGeometry().adjusted(-20, -20, 20, 20)),
         QStringLiteral("export_written"));
  }

  {
    // Qt's own file dialog, as Export and the upgrade's Scan show it.
    QTemporaryDir folder;
    QFile(folder.filePath(QStringLiteral("KT600-V2.5.0-240901.bin"))).open(QIODevice::WriteOnly);
    QFileDialog dialog(&window, Tr("Export device list"), folder.path(), Tr("CSV files (*.csv)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    ShowForShot(dialog, window.geometry().center() - dialog.rect().center());
    Save(context, GrabScreenArea(dialog.frameGeometry()), QStringLiteral("file_dialog"));
  }

  {
    // What the program says when it has no private folder and cannot start.
    const auto box = MakeMessageBox(
        nullptr,
        {MessageIcon::kExclamation, QStringLiteral(APP_PROGRAM_NAME),
         Tr("The program cannot start: %s")
             .replace(QStringLiteral("%s"),
                      QStringLiteral("no private folder for the program's scratch files: "
                                     "\"/tmp/Application-1000\" belongs to another user; set "
                                     "XDG_RUNTIME_DIR to a folder of your own (mode 0700), or "
                                     "have that folder removed")),
         true},
        QMessageBox::Ok);
    ShowForShot(*box, window.geometry().center() - box->rect().center());
    Save(context, GrabScreenArea(box->frameGeometry().adjusted(-20, -20, 20, 20)),
         QStringLiteral("no_private_folder"));
  }

  {
    CWaitDlg wait(15, true, 3, {}, QString::fromStdString(context.app.skin.closeWait), &window);
    wait.SetWaitText(Tr("Waiting for the device at its new address %s")
                         .replace(QStringLiteral("%s"), QStringLiteral("192.168.100.254")));
    ShowForShot(wait, window.geometry().center() - wait.rect().center());
    for (int tick = 0; tick < 12; ++tick) wait.Tick();
    Save(context, GrabScreenArea(wait.frameGeometry().adjusted(-40, -40, 40, 40)),
         QStringLiteral("wait_dialog"));
  }
}
