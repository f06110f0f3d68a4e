#pragma once
// One device a command goes to: its IP and MAC texts as the engine keys it,
// its model code, and its name for what is told about it afterwards. A plain
// value, copied to the worker threads that send.

#include <cstdint>
#include <string>

#include "model/ap_info_stu.h"
#include "model/device_text.h"
#include "model/record_text.h"

struct DeviceTarget {
  std::string ip;
  std::string mac;
  uint16_t model = 0;
  std::string name{};  // as the store had it, in the local code page
};

// The target of a device as its record describes it.
inline DeviceTarget TargetOf(const ap_info_stu& record) {
  return {IpText(record.ip), TerminatedText(record.mac), record.ap_type,
          AreaText(record.ap_name, record.ap_name_len)};
}
