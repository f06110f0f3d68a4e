#pragma once
// What every group of screenshots shares: the program's look and services
// over a store of made-up devices, the main window, and saving a part of the
// screen. Each group (shots_*.cpp) is one function taking the context; a
// failed picture is counted, not fatal, so one bad shot never hides the rest.
//
// User-interface thread only.

#include <QPixmap>
#include <QRect>
#include <QString>
#include <functional>
#include <mutex>
#include <vector>

#include "protocol/adapter_source.h"
#include "util/status.h"

struct CApplicationApp;
class CApplicationDlg;
class CDeviceEngine;
class CPageServices;
class CSqlManagement;
class QWidget;

// The adapters the shots' engine sees: made up, so that the pictures do not
// depend on (or show) the network cards of the machine that takes them. A
// group may change them and must put them back.
class CShotAdapters final : public CAdapterSource {
 public:
  // eth0 with 192.168.100.1/24 and 10.77.0.1/16: the made-up devices are in
  // reach but for the one in 172.16.200.0.
  static std::vector<HostNicsInfo> MadeUp();

  explicit CShotAdapters(std::vector<HostNicsInfo> adapters) : adapters_(std::move(adapters)) {}
  void Set(std::vector<HostNicsInfo> adapters);
  std::vector<HostNicsInfo> Read() override;
  bool IsLoaded() const override { return true; }
  void Unload() override {}

 private:
  mutable std::mutex mutex_;
  std::vector<HostNicsInfo> adapters_;
};

struct ShotContext {
  QString folder;
  const CApplicationApp& app;
  CApplicationDlg& window;
  CSqlManagement& store;
  CDeviceEngine& engine;
  CPageServices& services;
  CShotAdapters& adapters;
};

// Writes `picture` as PNG to folder/name.png.
void Save(const ShotContext& context, const QPixmap& picture, const QString& name);
QPixmap GrabScreenArea(const QRect& area);
// Shows `widget` at `at` and waits until it is on screen.
void ShowForShot(QWidget& widget, const QPoint& at);
// Shows the widget's tip below it, as when the mouse rests on it.
void ShowTipForShot(QWidget& widget);
// Takes the modal dialog that `open` shows, with a margin, then closes it;
// with `around`, the widget it shows over as well.
void ShootModal(const ShotContext& context, const QString& name, const std::function<void()>& open,
                const QWidget* around = nullptr);
void CountFailure();
int Failures();
// A store operation the shots need: a failure is counted and its reason printed.
void Expect(const Status& status, const char* what);

// Stores the made-up devices of the lists: the widest texts the columns must
// show (tests/samples/widest_text_devices.h).
void StoreMadeUpDevices(CSqlManagement& store);

// The groups.
void TakeMainWindowShots(const ShotContext& context);
void TakeWirelessShots(const ShotContext& context);
void TakeStatusShots(const ShotContext& context);
void TakeLinksShots(const ShotContext& context);
void TakeMaintenanceShots(const ShotContext& context);
void TakeManagementShots(const ShotContext& context);
void TakeReachShots(const ShotContext& context);
void TakeBridgeShots(const ShotContext& context);
