// Why a device cannot be found or reached, and the list export: the Status
// page with a device outside every local subnet and the tip on its address,
// the box that refuses a command to it, the note after a search nothing
// answered, the System tool page without a network card, and the Export
// button with its save dialog.

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include "app/application_dlg.h"
#include "app/menu_dlg.h"
#include "app/page_ids.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "pages/status/status_dlg.h"
#include "pages/system_tool/system_tool_dlg.h"
#include "store/device_text.h"
#include "tools/screenshots/shot_support.h"

namespace {

constexpr int kIpColumn = 4;
const char* const kOutsideIp = "172.16.200.200";

// Takes the modal dialog that `open` shows, with a margin, then closes it.
void ShootModal(const ShotContext& context, const QString& name,
                const std::function<void()>& open) {
  int waited = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (++waited > 300) {
        poll.stop();
        CountFailure();
      }
      return;
    }
    poll.stop();
    Save(context, GrabScreenArea(dialog->frameGeometry().adjusted(-20, -20, 20, 20)), name);
    dialog->reject();
  });
  poll.start(20);
  open();
  poll.stop();
}

int RowOfIp(const CStatusDlg& page, const char* ip) {
  for (int row = 1; page.RowRecord(row); ++row) {
    if (IpText(page.RowRecord(row)->ip) == ip) return row;
  }
  return -1;
}

}  // namespace

void TakeReachShots(const ShotContext& context) {
  CApplicationDlg& window = context.window;
  window.Menu()->Select(kStatusPage);
  auto* status = window.findChild<CStatusDlg*>();
  if (!status) {
    CountFailure();
    return;
  }
  status->Refresh(1);

  // The address of the device that no card reaches, with its tip.
  CGridCtrl& grid = *status->Grid();
  const int row = RowOfIp(*status, kOutsideIp);
  if (row < 0) {
    CountFailure();
  } else {
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, kIpColumn));
    // The tip as the mouse resting there brings it up.
    QHelpEvent rest(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid.viewport(), &rest);
    Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("reach_outside_subnet"));
    QToolTip::hideText();

    // A command on it is refused with the reason.
    grid.SetCheck(row, 0, true);
    ShootModal(context, QStringLiteral("reach_command_refused"), [&] { status->OnSetIpButton(); });
    grid.SetCheck(row, 0, false);
  }

  // The save dialog of Export.
  ShootModal(context, QStringLiteral("reach_export_dialog"),
             [&] { status->ExportButton()->click(); });

  // A search that nothing answers: the search forgets the stored devices the
  // engine does not list (all of them here), so they are stored again after.
  status->OnSearchButton();
  while (status->IsSearching()) status->OnSearchTick();
  Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("reach_no_device_answered"));
  StoreMadeUpDevices(context.store);
  status->Refresh(1);

  // No network card with an address.
  window.Menu()->Select(kSystemToolPage);
  if (auto* tool = window.findChild<CSystemToolDlg*>()) {
    context.adapters.Set({});
    tool->Fill();
    Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("reach_no_adapter"));
    context.adapters.Set(CShotAdapters::MadeUp());
    tool->Fill();
  } else {
    CountFailure();
  }
  window.Menu()->Select(kStatusPage);
}
