/*
 * Implements the configuration and control commands a simulated device answers. Each handler
 * writes its payload into fixed byte offsets of the device's settings record and replies through
 * the outbox to the sender's reply port. A payload that is too short is either dropped without an
 * answer or answered with result 1, depending on the command. When the context says refuse,
 * handlers still answer but leave the record unchanged. Effects beyond the record, such as
 * restarts, announcements and upgrades, go to the context's DeviceActions and are skipped when it
 * is null.
 */
#include "sim/device_commands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/record_text.h"
#include "protocol/datagram.h"
#include "sim/outbox.h"
#include "sim/report_builder.h"
#include "sim/site_survey.h"

namespace {

// Byte offsets and lengths inside the settings record and inside command payloads. The record is
// written as raw bytes, so these values have to match its layout.
constexpr std::size_t kWirelessOffset = 124;
constexpr std::size_t kWirelessSize = 328;
constexpr std::size_t kScheduleOffset = 120;
constexpr std::size_t kScheduleSize = 4;
constexpr std::size_t kNameSize = 33;
constexpr std::size_t kBridgeOffset = 452;
constexpr std::size_t kBridgeBlockSize = 304;
constexpr std::size_t kBridgeSize = kBridgeBlockSize + kIpBlockSize;
constexpr std::size_t kVlanOffset = 756;
constexpr std::size_t kVlanShortSize = 10;
constexpr std::size_t kVlanLongSize = 22;
constexpr std::size_t kVlanRestartByte = 8;
constexpr std::size_t kIpBlockOffset = 32;
constexpr std::size_t kIpRestartByte = 21;
constexpr std::size_t kUpgradeSize = 268;
constexpr std::size_t kUpgradeNameArea = 260;
constexpr std::size_t kSwitchSize = 12;

uint8_t* Record(SimDevice& device) { return reinterpret_cast<uint8_t*>(&device.settings); }

void Answer(const SimDevice& device, const DeviceRequest& request, HandlerContext& context,
            std::span<const uint8_t> payload) {
  context.outbox.Send(DeviceIp(device), ReplyAddress(request.from, kReplyPort),
                      BuildDeviceDatagram(device, request.type, payload));
}

void Echo(const SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  Answer(device, request, context, request.payload);
}

void Result(const SimDevice& device, const DeviceRequest& request, HandlerContext& context,
            uint8_t result) {
  // Results in this file are 0 for accepted, and 1 for refused or malformed requests.
  const uint8_t payload[1] = {result};
  Answer(device, request, context, payload);
}

// An address a device can take: not 0.x, loopback, multicast or above.
bool UsableAddress(const uint8_t* ip) { return ip[0] != 0 && ip[0] != 127 && ip[0] < 224; }

// Takes mode, address, mask, gateway and DNS servers from an IP block; the
// block's last byte only says whether to restart. Returns whether the address
// changed.
bool ApplyIpBlock(SimDevice& device, const uint8_t* block) {
  const Ipv4 before = DeviceIp(device);
  // Every byte but the last is copied, so the restart flag never lands in the record. Comparing
  // DeviceIp before and after the copy tells whether the address moved.
  std::memcpy(Record(device) + kIpBlockOffset, block, kIpBlockSize - 1);
  return DeviceIp(device) != before;
}

// The program's address becomes the one the device announces itself to.
void FollowSender(SimDevice& device, const DeviceRequest& request) {
  device.manager = request.from;
  // The family is forced because the sender's address is reused as a destination for later sends.
  device.manager.sin_family = AF_INET;
}

// Takes the address block of an accepted set_ip or set_bridge: the device
// answers its manager from there on, then restarts when the block asks for
// it, or else announces itself at a new address.
void TakeIpBlock(SimDevice& device, const DeviceRequest& request, HandlerContext& context,
                 const uint8_t* block) {
  FollowSender(device, request);
  const bool moved = ApplyIpBlock(device, block);
  // Without actions the record still changes, but no restart or announcement follows.
  if (!context.actions) return;
  if (block[kIpRestartByte] == 1) {
    context.actions->Restart(device, false);
  } else if (moved) {
    context.actions->AnnounceToManager(device);
  }
}

void OnSetIp(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  if (request.payload.size() < kIpBlockSize) return;
  Echo(device, request, context);  // from the old address
  const uint8_t* block = request.payload.data();
  // The address starts one byte into the block. A refused request or an unusable address leaves
  // the device as it was, after the echo.
  if (context.refuse || !UsableAddress(block + 1)) return;
  TakeIpBlock(device, request, context, block);
}

// A slice of the record taken whole from the payload, then echoed.
template <std::size_t Offset, std::size_t Size>
void OnSlice(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  // Shorter payloads get no answer at all; longer ones are accepted, and only their first Size
  // bytes are taken.
  if (request.payload.size() < Size) return;
  if (!context.refuse) std::memcpy(Record(device) + Offset, request.payload.data(), Size);
  Echo(device, request, context);
}

void OnSetName(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  if (request.payload.size() < kNameSize) return;
  if (!context.refuse) {
    ap_info_stu& s = device.settings;
    const auto* area = reinterpret_cast<const char*>(request.payload.data());
    // The name's length byte sits at payload offset 32, the last of the 33 bytes required.
    SetAreaText(s.ap_name, s.ap_name_len, AreaText(area, sizeof s.ap_name, request.payload[32]));
  }
  Echo(device, request, context);
}

void OnSetVlan(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  const auto& p = request.payload;
  // Unlike the slice handlers, a short or refused VLAN request still gets an answer, with result
  // 1.
  if (context.refuse || p.size() < kVlanShortSize) {
    Result(device, request, context, 1);
    return;
  }
  uint8_t* vlan = Record(device) + kVlanOffset;
  // Byte 8 asks for a restart; the record keeps its own byte there.
  std::memcpy(vlan, p.data(), kVlanRestartByte);
  vlan[kVlanRestartByte + 1] = p[kVlanRestartByte + 1];
  const uint16_t model = device.settings.ap_type;
  // Only models 10 and 11 take the further bytes 10 to 21, and only when the payload carries all
  // 22. Other models keep their stored values there.
  if ((model == 10 || model == 11) && p.size() >= kVlanLongSize) {
    std::memcpy(vlan + kVlanShortSize, p.data() + kVlanShortSize, kVlanLongSize - kVlanShortSize);
  }
  Result(device, request, context, 0);
  // The result goes out before the restart. The device follows the sender first, so it announces
  // itself to that program when it comes back.
  if (p[kVlanRestartByte] == 1 && context.actions) {
    FollowSender(device, request);
    context.actions->Restart(device, false);
  }
}

void OnSetTransparentBridge(SimDevice& device, const DeviceRequest& request,
                            HandlerContext& context) {
  if (request.payload.size() < kSwitchSize) return;
  // Only payload byte 0 matters, and it is normalised to 0 or 1, although 12 bytes are required.
  if (!context.refuse) device.settings.bridge_transparent = request.payload[0] != 0 ? 1 : 0;
  Echo(device, request, context);
}

void OnSetTdma(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  if (request.payload.size() < kSwitchSize) return;
  if (!context.refuse) device.settings.tdmaEn = request.payload[1] != 0 ? 1 : 0;
  Echo(device, request, context);
}

// The device becomes a station of the access point the bridge block names,
// with the block's link settings and the IP block that follows it.
void OnSetBridge(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  const auto& p = request.payload;
  // The IP block's address starts one byte after the 304-byte bridge block.
  if (context.refuse || p.size() < kBridgeSize || !UsableAddress(p.data() + kBridgeBlockSize + 1)) {
    Result(device, request, context, 1);
    return;
  }
  Result(device, request, context, 0);  // from the old address
  // The bridge block is copied whole, and then the work mode is set to station.
  std::memcpy(Record(device) + kBridgeOffset, p.data(), kBridgeBlockSize);
  device.settings.work_mode = kStationWorkMode;
  TakeIpBlock(device, request, context, p.data() + kBridgeBlockSize);
}

void OnRestartCommand(SimDevice& device, const DeviceRequest& request, HandlerContext& context,
                      bool factoryReset) {
  Result(device, request, context, context.refuse ? 1 : 0);
  if (context.refuse || !context.actions) return;
  FollowSender(device, request);
  context.actions->Restart(device, factoryReset);
}

void OnReboot(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  OnRestartCommand(device, request, context, false);
}

void OnFactoryReset(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  OnRestartCommand(device, request, context, true);
}

void OnSiteSurvey(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  // A refusing device finds nothing.
  const std::size_t count =
      context.refuse || !context.actions ? 0 : context.actions->NeighbourCount(device);
  const auto neighbours = GenerateNeighbours(device.mac, count);
  // Each page BuildSurveyPages returns is sent as its own answer of the request's type.
  for (const auto& page : BuildSurveyPages(neighbours)) Answer(device, request, context, page);
}

// The file name as the upgrade command carries it: an area with its length
// byte.
std::string UpgradeFileName(std::span<const uint8_t> payload) {
  // Needs at least 261 payload bytes; OnUpgrade calls it only when all 268 are present.
  return AreaText(reinterpret_cast<const char*>(payload.data()), kUpgradeNameArea,
                  payload[kUpgradeNameArea]);
}

void OnUpgrade(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  // The echo goes out first, so every copy of the command, even a retransmission, is acknowledged.
  Echo(device, request, context);
  // A copy retransmitted while the upgrade runs changes nothing.
  if (device.upgrade != UpgradeState::kIdle) return;
  FollowSender(device, request);
  // The upgrade manager is fixed here, so the final status goes to this sender even if the
  // device's manager changes while the upgrade runs.
  device.upgradeManager = device.manager;
  const auto& p = request.payload;
  // A payload shorter than 268 bytes counts as having no file name, and the upgrade fails.
  const std::string file = p.size() >= kUpgradeSize ? UpgradeFileName(p) : std::string();
  if (context.refuse || file.empty() || !context.actions) {
    // Failure is reported at once and the state stays idle, so a later upgrade command is tried
    // afresh.
    SendUpgradeStatus(device, context.outbox, kUpgradeFailed);
    return;
  }
  device.upgradeSize =
      static_cast<uint32_t>(p[264] | (p[265] << 8) | (p[266] << 16) | (uint32_t{p[267]} << 24));
  // The state is set before StartUpgrade, so a copy arriving during the fetch is stopped by the
  // idle check above.
  device.upgrade = UpgradeState::kFetching;
  context.actions->StartUpgrade(device, request.from.sin_addr, file);
}

void OnUpgradeQuery(SimDevice& device, const DeviceRequest& request, HandlerContext& context) {
  Answer(device, request, context, {});
}

}  // namespace

void RegisterDeviceCommands(CommandHandlers& handlers) {
  handlers.Register(kMsgSetIp, OnSetIp);
  handlers.Register(kMsgSetWireless, OnSlice<kWirelessOffset, kWirelessSize>);
  handlers.Register(kMsgSetRebootSchedule, OnSlice<kScheduleOffset, kScheduleSize>);
  handlers.Register(kMsgSiteSurvey, OnSiteSurvey);
  handlers.Register(kMsgSetBridge, OnSetBridge);
  handlers.Register(kMsgSetName, OnSetName);
  handlers.Register(kMsgReboot, OnReboot);
  handlers.Register(kMsgFactoryReset, OnFactoryReset);
  handlers.Register(kMsgUpgrade, OnUpgrade);
  handlers.Register(kMsgSetVlan, OnSetVlan);
  handlers.Register(kMsgUpgradeQuery, OnUpgradeQuery);
  handlers.Register(kMsgSetTransparentBridge, OnSetTransparentBridge);
  handlers.Register(kMsgSetTdma, OnSetTdma);
}

void SendUpgradeStatus(const SimDevice& device, Outbox& outbox, uint8_t result) {
  const uint8_t payload[1] = {result};
  // Goes to the address stored when the upgrade command arrived, not to the current manager.
  outbox.Send(DeviceIp(device), ReplyAddress(device.upgradeManager, kReplyPort),
              BuildDeviceDatagram(device, kMsgUpgradeStatus, payload));
}
