#pragma once
// One device a command goes to: its IP and MAC texts as the engine keys it,
// and its model code. A plain value, copied to the worker threads that send.

#include <cstdint>
#include <string>

struct DeviceTarget {
  std::string ip;
  std::string mac;
  uint16_t model = 0;
};
