#include "pages/management/management_dlg.h"

#include "controls/message_box.h"
#include "forms/management/management_config_dlg.h"
#include "i18n/text_key.h"
#include "operations/device_search.h"
#include "operations/management_save.h"
#include "pages/page_ids.h"
#include "pages/page_services.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "translation/window_translation.h"
#include "util/log.h"

namespace {
// The widths fit the grid with room for its vertical scroll bar, so the
// Operate column, which opens a device's settings, is always in view.
constexpr ListColumn kManagementColumns[] = {
    {PageColumn::kSerial, TextKey("Serial"), 44, kUnsortable},
    {PageColumn::kName, TextKey("Location"), 98, 2},
    {PageColumn::kType, TextKey("Type"), 58, 3},
    {PageColumn::kIp, TextKey("IP"), 112, 1},
    {PageColumn::kMac, TextKey("MAC"), 122, 0},
    {PageColumn::kWorkMode, TextKey("OperationMode"), 90, 4},
    {PageColumn::kSsid, TextKey("SSID"), 100, 5},
    {PageColumn::kChannel, TextKey("Channel"), 62, 6},
    {PageColumn::kSecureMode, TextKey("SecureMode"), 82, 7},
    {PageColumn::kPower, TextKey("Power"), 52, 8},
    {PageColumn::kOperate, TextKey("Operate"), 54, kUnsortable},
};
}  // namespace

ListColumns ManagementColumns() { return kManagementColumns; }

CManagementDlg::CManagementDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CListPageDlg(app, services, kManagementPage, 1018, kManagementColumns, kIpColumn, parent) {
  setObjectName(QStringLiteral("CManagementDlg"));
  SetOperatePicture(app.skin.write);
  dialogRefresh_.setSingleShot(true);
  dialogRefresh_.setInterval(kDialogRefreshMs);
  connect(&dialogRefresh_, &QTimer::timeout, this, [this] { RefreshPage(); });
}

CManagementDlg::~CManagementDlg() { sender_.Wait(); }

void CManagementDlg::OnBodyClick(int row, int column) {
  if (column == kOperateColumn) OpenConfiguration(row);
}

void CManagementDlg::OpenConfiguration(int row) {
  const ap_info_stu* shown = RowRecord(row);
  if (!shown) return;
  const DeviceTarget target = TargetOf(*shown);
  // A device whose row is gone from the store opens as the all-zero record;
  // one that cannot be read is not opened at all.
  ap_info_stu device{};
  if (const Status read = services_.Store().GetDevice(target.mac, device); !read) {
    LogWarning(read, "cannot read " + target.mac + " from the device list");
    ShowMessage(this, {MessageIcon::kExclamation, QString(),
                       Tr("The device cannot be read from the device list: %s")
                           .replace(QStringLiteral("%s"), QString::fromStdString(read.reason())),
                       true});
    return;
  }

  CSqlManagement* store = &services_.Store();
  CDeviceEngine* engine = &services_.Engine();
  CManagementConfigDlg dialog(
      app_, device, target,
      [store] {
        std::vector<std::string> ips;
        if (const Status read = store->GetAllIps(ips); !read) {
          // The checks then know no address in use but those of the form.
          LogWarning(read, "cannot read the addresses of the stored devices");
          ips.clear();
        }
        return ips;
      },
      [this, engine](const ManagementConfiguration& configuration) {
        sender_.Start([engine, configuration](std::stop_token stop) {
          SendManagementSave(*engine, configuration, stop);
        });
      },
      DeviceSearchSteps::Of(*engine), this);
  ExecWithoutAutomaticRefresh(dialog);
  dialogRefresh_.start();
}
