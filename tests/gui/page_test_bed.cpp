#include "page_test_bed.h"

#include <cstring>

#include "i18n/language.h"
#include "model/record_text.h"
#include "settings/app_settings.h"
#include "settings/setting_reader.h"
#include "style/skin_paths.h"

namespace {
const std::string kResources = SOURCE_DIR "/resources/";

CApplicationApp ProjectLook() {
  SetSettingFile(kResources + "Setting.ini");
  LoadLanguage(kResources);
  SelectLanguage("English");
  CApplicationApp app;
  app.style = ReadAppSettings();
  app.skin = BuildSkinPaths(kResources + "Skin", 1033);
  app.versionText = QString::fromStdString(app.style.VersionText);
  return app;
}

void SetIp(uint8_t (&field)[4], const char* text) {
  const IpBytes ip = ParseIpText(text);
  std::memcpy(field, ip.data(), ip.size());
}
}  // namespace

PageTestBed::PageTestBed()
    : fixture_({{"eth0", {{kAdapterIp, "255.255.0.0"}}}}),
      app(ProjectLook()),
      services(*fixture_.engine, fixture_.store) {}

ap_info_stu PageTestBed::MakeDevice(int n, uint16_t model) {
  ap_info_stu device{};
  const uint8_t mac[6] = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(n)};
  const std::string macText = MacText(mac);
  std::memcpy(device.mac, macText.c_str(), macText.size() + 1);
  device.ap_type = model;
  device.ap_status = kStatusOnline;
  device.work_mode = 1;
  device.up_time = static_cast<uint32_t>(100 * n);
  device.ip_mode = 1;
  SetIp(device.ip, ("10.77.1." + std::to_string(n)).c_str());
  SetIp(device.ip_mask, "255.255.0.0");
  SetIp(device.ip_gateway, "10.77.0.1");
  SetAreaText(device.ap_name, device.ap_name_len, "mast-" + std::to_string(n));
  SetAreaText(device.version, device.version_len, "V2.1.0");
  SetAreaText(device.ssid, device.ssid_len, "link-" + std::to_string(n));
  device.channel = 36;
  device.tx_power = 20;
  return device;
}

void PageTestBed::AddDevice(const ap_info_stu& device) {
  AnnounceDevice(device);
  Feed(EngineSocket::kReply, ReportOf(device), IpText(device.ip));
}

void PageTestBed::AnnounceDevice(const ap_info_stu& device) {
  Feed(EngineSocket::kAnnounce, AnnouncementOf(device), IpText(device.ip));
}

bool PageTestBed::Answer(const std::string& mac, uint16_t type, uint8_t result) {
  for (const DeviceEntry& entry : Engine().OnlineDevices()) {
    if (entry.mac == mac) {
      return Feed(EngineSocket::kReply, DeviceDatagram(type, mac, {result}, entry.model), entry.ip);
    }
  }
  return false;
}
