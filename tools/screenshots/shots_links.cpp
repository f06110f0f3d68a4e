// The Device links page: access points with their stations, stations whose
// access point did not answer, the other devices; then a branch folded and
// the search narrowing the tree to one station under its access point.

#include <QTreeWidget>
#include <cstring>

#include "app/application_dlg.h"
#include "app/child_dlg.h"
#include "app/menu_dlg.h"
#include "controls/t_edit.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "pages/links/links_dlg.h"
#include "pages/page_ids.h"
#include "store/sql_management.h"
#include "tools/screenshots/shot_support.h"

namespace {

struct MadeUpDevice {
  const char* mac;
  uint8_t workMode;
  const char* ip;
  const char* name;
  const char* ssid;
  uint8_t channel;
  int accessPoint;  // the index of the access point a station names, -1 for none
};

// Two access points with one SSID, told apart by their wireless MAC, and two
// stations of an access point that is not in the list.
constexpr MadeUpDevice kNetwork[] = {
    {"02:02:00:00:00:01", 1, "10.77.2.1", "Water tower AP", "campus-west", 149, -1},
    {"02:02:00:00:00:02", 2, "10.77.2.11", "Library roof", "", 149, 0},
    {"02:02:00:00:00:03", 2, "10.77.2.12", "宿舍楼 3 号", "", 149, 0},
    {"02:02:00:00:00:04", 2, "10.77.2.13", "Sports hall camera link", "", 149, 0},
    {"02:02:00:00:00:05", 1, "10.77.3.1", "Silo AP (farm side)", "campus-west", 36, -1},
    {"02:02:00:00:00:06", 2, "10.77.3.11", "Barn 2", "", 36, 4},
    {"02:02:00:00:00:07", 2, "10.77.3.12", "东门监控", "", 36, 4},
    {"02:02:00:00:00:08", 2, "10.77.4.11", "Pump house", "", 44, -1},
    {"02:02:00:00:00:09", 2, "10.77.4.12", "Gate 4", "", 44, -1},
};

ap_info_stu WirelessMacOf(ap_info_stu device, const char* mac) {
  const MacBytes bytes = ParseMacText(mac);
  std::memcpy(device.ssid_mac, bytes.data(), 6);
  // The wireless MAC differs from the device's own in its first byte.
  device.ssid_mac[0] = 0x06;
  return device;
}

std::vector<std::string> StoreNetwork(CSqlManagement& store) {
  std::vector<ap_info_stu> devices;
  for (const MadeUpDevice& made : kNetwork) {
    ap_info_stu device{};
    SetTerminatedText(device.mac, made.mac);
    device.ap_type = 3;
    device.ap_status = 1;
    device.work_mode = made.workMode;
    SetIpText(device.ip, made.ip);
    SetAreaText(device.ap_name, device.ap_name_len, made.name);
    SetAreaText(device.ssid, device.ssid_len, made.ssid);
    device.channel = made.channel;
    devices.push_back(WirelessMacOf(device, made.mac));
  }
  std::vector<std::string> macs;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    ap_info_stu& device = devices[i];
    const int ap = kNetwork[i].accessPoint;
    if (device.work_mode == 2 && ap >= 0) {
      std::memcpy(device.bridge_mac, devices[ap].ssid_mac, 6);
      SetAreaText(device.bridge_ssid, device.bridge_ssid_len, "campus-west");
    } else if (device.work_mode == 2) {
      const uint8_t absent[6] = {0x06, 0x02, 0, 0, 0, 0x99};
      std::memcpy(device.bridge_mac, absent, 6);
      SetAreaText(device.bridge_ssid, device.bridge_ssid_len, "farm-east");
    }
    Expect(store.UpsertDevice(device), "storing a made-up device");
    macs.push_back(kNetwork[i].mac);
  }
  return macs;
}

}  // namespace

void TakeLinksShots(const ShotContext& context) {
  const std::vector<std::string> added = StoreNetwork(context.store);
  CApplicationDlg& window = context.window;
  window.Menu()->Select(kLinksPage);
  auto* page = dynamic_cast<CLinksDlg*>(window.Container()->Page(kLinksPage));
  if (page == nullptr) {
    CountFailure();
    return;
  }
  page->RefreshPage();
  Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("main_links"));

  page->Tree()->topLevelItem(1)->setExpanded(false);
  page->SearchEdit()->setText(QStringLiteral("camera"));
  Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("links_search"));

  // The other groups see the list as it was.
  page->SearchEdit()->clear();
  for (const std::string& mac : added) Expect(context.store.DeleteDevice(mac), "removing a device");
  page->RefreshPage();
}
