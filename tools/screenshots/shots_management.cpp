// The Management page and the device management dialog on each of its tabs,
// and greyed for a station, with the tip that says why; the plan a restore
// of a saved configuration shows, for an access point and for a station
// whose mode keeps some saved settings.

#include <QCheckBox>
#include <QLineEdit>
#include <cstdio>

#include "app/application_dlg.h"
#include "app/menu_dlg.h"
#include "forms/management/management_config_dlg.h"
#include "forms/management/restore_plan_dlg.h"
#include "forms/management/vlan_dlg.h"
#include "forms/wireless/wireless_set_dlg.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/backup_file.h"
#include "operations/configuration_restore.h"
#include "pages/list_page/list_columns.h"
#include "pages/page_ids.h"
#include "style/application_app.h"
#include "tools/screenshots/shot_support.h"

namespace {

// A KT1000 access point on 5 GHz with VLAN and a reboot schedule on, so every
// row of every tab has something to show.
ap_info_stu ManagedDevice() {
  ap_info_stu device{};
  SetTerminatedText(device.mac, "02:01:00:00:00:0a");
  device.ap_type = 10;
  device.work_mode = 1;
  device.ip_mode = 1;
  SetIpText(device.ip, "192.168.100.254");
  SetIpText(device.ip_mask, "255.255.255.0");
  SetIpText(device.ip_gateway, "192.168.100.1");
  SetIpText(device.ip_dns1, "192.168.100.1");
  SetIpText(device.ip_dns2, "8.8.8.8");
  SetAreaText(device.ap_name, device.ap_name_len, "Rooftop north mast 2");
  device.restart_en = 1;
  device.restart_type = 0x22;
  device.restart_time = 3 * 60 + 30;
  device.rf_count = 1;
  device.rf_en = 1;
  device.rf_type = 1;
  device.country_code = 0;  // CN
  device.network_mode = 2;  // 11ac
  device.bandwidth = 3;     // 80 MHz
  device.channel = 149;
  device.tx_power = 23;
  device.tx_power_min = 10;
  device.tx_power_max = 27;
  device.ssid_rf_type = 1;
  device.ssid_count = 1;
  SetAreaText(device.ssid, device.ssid_len, "campus-backhaul-5g");
  device.secure_mode = 3;
  device.wpapsk_auth_type = 0;
  SetAreaText(device.wpapsk_key_value, device.wpapsk_key_value_len, "pass-phrase-1");
  device.wpapsk_key_time = 3600;
  device.vlan_en = 1;
  device.vlan_id = 100;
  device.vlan_id_wlan = 200;
  device.vlan_pvid = 1;
  device.vlan_id_lan = 300;
  device.vlan_id_lan3 = 301;
  device.vlan_id_lan4 = 302;
  return device;
}

// The plan of restoring `saved` onto `device`, as the Management page shows it.
void ShootRestorePlan(const ShotContext& context, const ap_info_stu& device,
                      const ap_info_stu& saved, const QString& name) {
  const RestorePlan plan = PlanRestore(BackupOf(saved), TargetOf(device), device, {});
  if (!plan.failure.empty()) {
    std::fprintf(stderr, "restore plan refused: %s\n", plan.failure.c_str());
    CountFailure();
    return;
  }
  const QString who = QString::fromStdString(AreaText(device.ap_name, device.ap_name_len)) +
                      QStringLiteral("  ") + QString::fromStdString(IpText(device.ip)) +
                      QStringLiteral("  ") + QString::fromStdString(TerminatedText(device.mac));
  CRestorePlanDlg dialog(context.app, who, DeviceCellText(PageColumn::kWorkMode, device),
                         QStringLiteral("/home/admin/Documents/device-backups/2026-12/") +
                             QString::fromStdString(BackupFileName(TerminatedText(saved.mac))),
                         ConfigurationChanges(device, plan.configuration, plan.restoredFields),
                         plan.kept, &context.window);
  ShowForShot(dialog, context.window.geometry().center() - dialog.rect().center());
  Save(context, GrabScreenArea(dialog.frameGeometry()), name);
}

}  // namespace

void TakeManagementShots(const ShotContext& context) {
  CApplicationDlg& window = context.window;
  window.Menu()->Select(kManagementPage);
  Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("management_page"));

  const ap_info_stu device = ManagedDevice();
  CManagementConfigDlg dialog(
      context.app, device, TargetOf(device), [] { return std::vector<std::string>(); },
      [](const ManagementConfiguration&) {}, {}, &window);
  ShowForShot(dialog, window.geometry().center() - dialog.rect().center());
  const struct {
    CManagementConfigDlg::Tab tab;
    const char* name;
  } tabs[] = {{CManagementConfigDlg::kWirelessTab, "wireless"},
              {CManagementConfigDlg::kIpTab, "ip"},
              {CManagementConfigDlg::kVlanTab, "vlan"},
              {CManagementConfigDlg::kScheduleTab, "schedule"}};
  for (const auto& shown : tabs) {
    dialog.ShowTab(shown.tab);
    Save(context, GrabScreenArea(dialog.frameGeometry()),
         QStringLiteral("management_dialog_%1").arg(QLatin1String(shown.name)));
  }
  dialog.hide();

  // A station: the VLAN tab greyed, and the tip of a greyed field says why.
  ap_info_stu station = device;
  station.work_mode = 2;
  CManagementConfigDlg greyed(
      context.app, station, TargetOf(station), [] { return std::vector<std::string>(); },
      [](const ManagementConfiguration&) {}, {}, &window);
  ShowForShot(greyed, window.geometry().center() - greyed.rect().center());
  greyed.ShowTab(CManagementConfigDlg::kVlanTab);
  ShowTipForShot(*greyed.VlanTab()->EnableBox());
  Save(context, GrabScreenArea(greyed.frameGeometry().adjusted(0, 0, 0, 40)),
       QStringLiteral("management_dialog_vlan_station"));
  greyed.ShowTab(CManagementConfigDlg::kWirelessTab);
  ShowTipForShot(*greyed.WirelessTab()->Ssid());
  Save(context, GrabScreenArea(greyed.frameGeometry().adjusted(0, 0, 0, 40)),
       QStringLiteral("management_dialog_wireless_station"));
  greyed.hide();

  // A replacement access point takes the saved name, wireless settings, key,
  // VLAN and schedule of the one it replaces.
  ap_info_stu replacement = device;
  SetTerminatedText(replacement.mac, "02:01:00:00:00:2b");
  SetAreaText(replacement.ap_name, replacement.ap_name_len, "KT1000-factory");
  SetAreaText(replacement.ssid, replacement.ssid_len, "default");
  SetAreaText(replacement.wpapsk_key_value, replacement.wpapsk_key_value_len, "12345678");
  replacement.channel = 36;
  replacement.tx_power = 17;
  replacement.vlan_en = 0;
  replacement.restart_en = 0;
  ShootRestorePlan(context, replacement, device, QStringLiteral("management_restore_plan"));

  // A station keeps the radio it takes from its access point, and its VLAN.
  ap_info_stu stationNow = station;
  SetAreaText(stationNow.ap_name, stationNow.ap_name_len, "Pole 7 station");
  stationNow.channel = 157;
  stationNow.vlan_id = 10;
  ShootRestorePlan(context, stationNow, station, QStringLiteral("management_restore_plan_station"));
}
