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

struct CApplicationApp;
class CApplicationDlg;
class CDeviceEngine;
class CPageServices;
class CSqlManagement;
class QWidget;

struct ShotContext {
  QString folder;
  const CApplicationApp& app;
  CApplicationDlg& window;
  CSqlManagement& store;
  CDeviceEngine& engine;
  CPageServices& services;
};

// Writes `picture` as PNG to folder/name.png.
void Save(const ShotContext& context, const QPixmap& picture, const QString& name);
QPixmap GrabScreenArea(const QRect& area);
// Shows `widget` at `at` and waits until it is on screen.
void ShowForShot(QWidget& widget, const QPoint& at);
void CountFailure();
int Failures();

// Made-up devices for the lists: the widest texts the columns must show (MAC
// texts that differ only at the end, a 20-character version, long and
// Chinese names, "Universal Repeater").
void StoreMadeUpDevices(CSqlManagement& store);

// The groups.
void TakeMainWindowShots(const ShotContext& context);
void TakeWirelessShots(const ShotContext& context);
void TakeBridgeShots(const ShotContext& context);
