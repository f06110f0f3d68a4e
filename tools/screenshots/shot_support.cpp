#include "tools/screenshots/shot_support.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "model/device_text.h"
#include "model/record_text.h"
#include "store/sql_management.h"

namespace {
int g_failures = 0;

HostNicsInfo Adapter(const char* name, const char* description,
                     const std::vector<std::pair<const char*, const char*>>& addresses) {
  HostNicsInfo adapter{};
  adapter.valid = 1;
  const uint8_t mac[6] = {0x00, 0x1b, 0x21, 0x3a, 0x4c, 0x5e};
  std::memcpy(adapter.hardware_address, mac, sizeof mac);
  SetTerminatedText(adapter.adapter_name, name);
  SetTerminatedText(adapter.description, description);
  for (const auto& [ip, mask] : addresses) {
    HostNicAddress& address = adapter.addresses[adapter.address_count++];
    SetTerminatedText(address.ip, ip);
    SetTerminatedText(address.mask, mask);
  }
  return adapter;
}
}  // namespace

std::vector<HostNicsInfo> CShotAdapters::MadeUp() {
  return {Adapter("eth0", "Intel Corporation Ethernet Connection I219-LM",
                  {{"192.168.100.1", "255.255.255.0"}, {"10.77.0.1", "255.255.0.0"}})};
}

void CShotAdapters::Set(std::vector<HostNicsInfo> adapters) {
  std::lock_guard lock(mutex_);
  adapters_ = std::move(adapters);
}

std::vector<HostNicsInfo> CShotAdapters::Read() {
  std::lock_guard lock(mutex_);
  return adapters_;
}

void CountFailure() { ++g_failures; }
int Failures() { return g_failures; }

void Expect(const Status& status, const char* what) {
  if (status) return;
  std::fprintf(stderr, "%s failed: %s\n", what, status.reason().c_str());
  CountFailure();
}

void Save(const ShotContext& context, const QPixmap& picture, const QString& name) {
  const QString path = context.folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (picture.isNull() || !picture.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    CountFailure();
  }
}

QPixmap GrabScreenArea(const QRect& area) {
  QTest::qWait(150);
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                      area.height());
}

void ShowForShot(QWidget& widget, const QPoint& at) {
  widget.show();
  widget.move(at);
  if (!QTest::qWaitForWindowExposed(&widget)) CountFailure();
}

void ShowTipForShot(QWidget& widget) {
  QToolTip::showText(widget.mapToGlobal(QPoint(widget.width() / 2, widget.height())),
                     widget.toolTip(), &widget);
  QTest::qWait(300);
}

void ShootModal(const ShotContext& context, const QString& name, const std::function<void()>& open,
                const QWidget* around) {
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
    QRect area = dialog->frameGeometry();
    if (around) area = area.united(around->frameGeometry());
    Save(context, GrabScreenArea(area.adjusted(-20, -20, 20, 20)), name);
    dialog->reject();
  });
  poll.start(20);
  open();
  poll.stop();
}

void StoreMadeUpDevices(CSqlManagement& store) {
  const struct {
    uint16_t model;
    uint8_t workMode;
    const char* ip;
    const char* name;
    const char* version;
    const char* ssid;
    uint8_t channel;
    uint8_t transparent;
    uint32_t upTime;
  } devices[] = {
      {6, 3, "192.168.100.254", "Rooftop north mast 2", "KT600-V2.4.1-240611a",
       "campus-backhaul-5g", 149, 1, 1234567},
      {1, 1, "192.168.100.2", "屋顶北侧天线", "V2.1.0", "link", 36, 0, 3600},
      {10, 2, "10.77.255.254", "Warehouse east gate", "KT1000-V3.0.12-24061", "监控回传网络", 0, 1,
       86399},
      {4, 2, "10.77.1.9", "pole-17", "V1.0.7", "ap-17", 44, 0, 59},
      {265, 5, "172.16.200.200", "Tower B / sector 3", "LM90-V5.2.0-release", "p2mp-sector-3", 157,
       1, 31536000},
  };
  for (std::size_t i = 0; i < std::size(devices); ++i) {
    const auto& made = devices[i];
    ap_info_stu device{};
    std::snprintf(device.mac, sizeof device.mac, "02:01:00:00:00:%02zx", i + 1);
    device.ap_type = made.model;
    device.work_mode = made.workMode;
    device.up_time = made.upTime;
    SetIpText(device.ip, made.ip);
    SetAreaText(device.ap_name, device.ap_name_len, made.name);
    SetAreaText(device.version, device.version_len, made.version);
    SetAreaText(device.ssid, device.ssid_len, made.ssid);
    device.channel = made.channel;
    device.bridge_transparent = made.transparent;
    device.tdmaEn = 1;
    device.secure_mode = static_cast<uint8_t>((i * 2 + 3) % 7);
    device.tx_power = static_cast<uint8_t>(17 + 2 * i);
    // Every position of the mode switch: Off, AP, Station.
    device.mode_btn_status = static_cast<uint8_t>(i % 3);
    Expect(store.UpsertDevice(device), "storing a made-up device");
  }
}
