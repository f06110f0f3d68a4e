#include "operations/bridge_operation.h"

#include "protocol/datagram.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "util/log.h"

bool SendBridge(CDeviceEngine& engine, CSqlManagement& store, const DeviceTarget& device,
                const ap_info_stu& record, const BridgeSettings& settings, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  const bool sent = engine.SendToDevice(device.ip, kMsgSetBridge, BridgePayload(record, settings),
                                        device.mac, true);
  // The survey's results served the wizard; kept, they would show again in the next one.
  LogWarning(store.ClearScanResults(), "cannot clear the site survey's results");
  return sent;
}
