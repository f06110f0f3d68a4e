#pragma once
// The bridge wizard's Save and devicectl bridge: one set_bridge to the device
// (its bridge block describing the link to the access point, then its new IP
// block), retransmitted until the device answers, and then the site survey's
// results are cleared. The device's answer sets its status to "Bridge
// success" or "Bridge fail"; nothing here waits for it.
//
// Calls the engine's send and the store; runs on a worker thread.

#include <stop_token>

#include "model/device_target.h"
#include "rules/bridge/bridge_settings.h"

class CDeviceEngine;
class CSqlManagement;

// `record` is the device's Device record as the wizard read it. True when
// the datagram went out; nothing is sent when a stop was requested first.
bool SendBridge(CDeviceEngine& engine, CSqlManagement& store, const DeviceTarget& device,
                const ap_info_stu& record, const BridgeSettings& settings,
                std::stop_token stop = {});
