/*
 * Builds the page test bed from three parts: an engine fixture that sees one fake adapter, the
 * project's look read from its own resource directory, and recording services over the fixture's
 * engine and store. The device helpers turn a record into the announcement and report datagrams
 * the engine receives from that device's address.
 */
#include "page_test_bed.h"

#include <cstring>

#include "i18n/language.h"
#include "model/record_text.h"
#include "settings/app_settings.h"
#include "settings/setting_reader.h"
#include "style/skin_paths.h"
#include "tests/samples/numbered_device.h"

namespace {
// SOURCE_DIR must be defined at compile time as the source tree's root.
const std::string kResources = SOURCE_DIR "/resources/";

// Order matters: the setting file is set before ReadAppSettings reads it, and the language files
// are loaded before one is selected.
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

}  // namespace

PageTestBed::PageTestBed()
    : fixture_({{"eth0", {{kAdapterIp, "255.255.0.0"}}}}),
      app(ProjectLook()),
      services(*fixture_.engine, fixture_.store) {}

ap_info_stu PageTestBed::MakeDevice(int n, uint16_t model) { return NumberedDevice(n, model); }

std::string DeviceMac(int n) { return TerminatedText(NumberedDevice(n).mac); }

std::vector<std::string> SentMacs(const std::vector<SentDatagram>& sent) {
  std::vector<std::string> macs;
  macs.reserve(sent.size());
  for (const SentDatagram& datagram : sent) macs.push_back(datagram.Mac());
  return macs;
}

void PageTestBed::AddDevice(const ap_info_stu& device) {
  AnnounceDevice(device);
  Feed(EngineSocket::kReply, ReportOf(device), IpText(device.ip));
}

void PageTestBed::AnnounceDevice(const ap_info_stu& device) {
  Feed(EngineSocket::kAnnounce, AnnouncementOf(device), IpText(device.ip));
}

// Looks up the device's current address and model in the engine's online list, so the answer
// follows an address change. Returns false when the MAC is not listed.
bool PageTestBed::Answer(const std::string& mac, uint16_t type, uint8_t result) {
  for (const DeviceEntry& entry : Engine().OnlineDevices()) {
    if (entry.mac == mac) {
      return Feed(EngineSocket::kReply, DeviceDatagram(type, mac, {result}, entry.model), entry.ip);
    }
  }
  return false;
}
