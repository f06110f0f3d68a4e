#pragma once
// The device management dialog as every page opens it on a device: on the
// device's stored record (not on what a list shows, which may be older), with
// the container's automatic refresh off while it is open, its save sent from
// the page's sender slot, and the wait after a save searching through the
// engine.
//
// User-interface thread only. The slot, like the page that owns it, outlives
// the dialog; the page joins the slot's worker when it closes.

#include "model/device_target.h"

struct CApplicationApp;
class CPageServices;
class CSenderSlot;
class QWidget;

// False, after a message box that says why, when the device cannot be read
// from the device list; the dialog is then not opened.
bool RunDeviceConfiguration(const CApplicationApp& app, CPageServices& services,
                            CSenderSlot& sender, const DeviceTarget& target, QWidget* parent);
