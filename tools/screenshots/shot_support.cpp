/*
 * Helpers for the screenshot tool. A made-up list of network adapters sits behind a mutex. A
 * global failure count grows whenever a check, a save, a window exposure or a wait for a dialog
 * fails, so the tool's exit code can report it. Pictures are grabbed from the screen after a short
 * wait and saved as PNG files into the context's folder. Modal dialogs are caught by a timer that
 * polls while the code that opens them blocks.
 */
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
#include "tests/samples/widest_text_devices.h"

namespace {
int g_failures = 0;

// Builds one valid adapter with a fixed hardware address. Each address pair fills the next slot
// and raises address_count.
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

// One adapter carrying two IPv4 addresses with their masks.
std::vector<HostNicsInfo> CShotAdapters::MadeUp() {
  return {Adapter("eth0", "Intel Corporation Ethernet Connection I219-LM",
                  {{"192.168.100.1", "255.255.255.0"}, {"10.77.0.1", "255.255.0.0"}})};
}

void CShotAdapters::Set(std::vector<HostNicsInfo> adapters) {
  std::lock_guard lock(mutex_);
  adapters_ = std::move(adapters);
}

// Returns a copy made under the lock, so the caller holds no lock while using it.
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

// Waits 150 ms for painting, then grabs the area from the whole primary screen (window 0), so
// frames and any tooltip inside the area are included.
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

// Places the widget's tooltip at its bottom centre and waits 300 ms for it to appear.
void ShowTipForShot(QWidget& widget) {
  QToolTip::showText(widget.mapToGlobal(QPoint(widget.width() / 2, widget.height())),
                     widget.toolTip(), &widget);
  QTest::qWait(300);
}

// open() is expected to block inside a modal dialog's loop, and the 20 ms timer fires within that
// loop. It grabs the dialog, joined with around when given and padded by 20 pixels, then rejects
// the dialog so open() returns. After 300 empty polls, about 6 s, it gives up and counts a
// failure.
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
  // Stops the timer in case open() returned without any dialog being caught.
  poll.stop();
}

void StoreMadeUpDevices(CSqlManagement& store) {
  for (const ap_info_stu& device : WidestTextDevices()) {
    Expect(store.UpsertDevice(device), "storing a made-up device");
  }
}
