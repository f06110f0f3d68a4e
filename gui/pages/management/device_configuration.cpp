#include "pages/management/device_configuration.h"

#include "controls/message_box.h"
#include "forms/management/management_config_dlg.h"
#include "operations/device_search.h"
#include "operations/management_save.h"
#include "operations/sender_slot.h"
#include "pages/page_services.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "translation/window_translation.h"
#include "util/log.h"

bool RunDeviceConfiguration(const CApplicationApp& app, CPageServices& services,
                            CSenderSlot& sender, const DeviceTarget& target, QWidget* parent) {
  // A device whose row is gone from the store opens as the all-zero record;
  // one that cannot be read is not opened at all.
  ap_info_stu device{};
  if (const Status read = services.Store().GetDevice(target.mac, device); !read) {
    LogWarning(read, "cannot read " + target.mac + " from the device list");
    ShowMessage(parent, {MessageIcon::kExclamation, QString(),
                         Tr("The device cannot be read from the device list: %s")
                             .replace(QStringLiteral("%s"), QString::fromStdString(read.reason())),
                         true});
    return false;
  }

  CSqlManagement* store = &services.Store();
  CDeviceEngine* engine = &services.Engine();
  CManagementConfigDlg dialog(
      app, device, target,
      [store] {
        std::vector<std::string> ips;
        if (const Status read = store->GetAllIps(ips); !read) {
          // The checks then know no address in use but those of the form.
          LogWarning(read, "cannot read the addresses of the stored devices");
          ips.clear();
        }
        return ips;
      },
      [&sender, engine](const ManagementConfiguration& configuration) {
        sender.Start([engine, configuration](std::stop_token stop) {
          SendManagementSave(*engine, configuration, stop);
        });
      },
      DeviceSearchSteps::Of(*engine), parent);
  services.SetAutomaticRefresh(false);
  dialog.exec();
  services.SetAutomaticRefresh(true);
  return true;
}
