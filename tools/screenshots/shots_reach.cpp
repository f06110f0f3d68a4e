// Why a device cannot be found or reached, and the list export: the Status
// page with a device outside every local subnet and the tip on its address,
// the box that refuses a command to it, the note after a search nothing
// answered, the note of a search while another program holds the device
// ports, the System tool page without a network card, and the Export button
// with its save dialog.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include "app/application_dlg.h"
#include "app/menu_dlg.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "model/device_text.h"
#include "pages/page_ids.h"
#include "pages/status/status_dlg.h"
#include "pages/system_tool/system_tool_dlg.h"
#include "protocol/datagram.h"
#include "protocol/device_engine.h"
#include "tools/screenshots/shot_support.h"

namespace {

constexpr int kIpColumn = 4;
const char* const kOutsideIp = "172.16.200.200";

// Sockets of this process on device ports, as another program would hold
// them; closed with the object.
class CHeldPorts {
 public:
  explicit CHeldPorts(const std::vector<uint16_t>& ports) {
    for (const uint16_t port : ports) {
      const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_port = htons(port);
      // A port another program holds already is held all the same, so a
      // failed bind changes nothing.
      if (fd >= 0) (void)bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
      fds_.push_back(fd);
    }
  }
  ~CHeldPorts() {
    for (const int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  CHeldPorts(const CHeldPorts&) = delete;
  CHeldPorts& operator=(const CHeldPorts&) = delete;

 private:
  std::vector<int> fds_;
};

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

  // Another program holds two device ports: a search says so at once. The
  // shots' engine starts nowhere else and no later shot searches, so nothing
  // is sent to a network.
  {
    const CHeldPorts held({kAnnouncePort, kReplyPort});
    if (context.engine.Start()) {
      context.engine.Stop();
      CountFailure();
    } else {
      status->OnSearchButton();
      Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("reach_ports_in_use"));
      status->OnSearchButton();
    }
  }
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
