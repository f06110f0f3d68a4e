/*
 * Shared fixtures for the store tests. MacOf and MakeDevice build device records from an integer
 * index, with an optional IP text. StoreTest opens a CSqlManagement on data.db inside a
 * TempDirectory. PageMacs reads one page from QueryDevicePage as MAC texts, and AllMacs calls
 * PageMacs for pages 1, 2, … until an empty page, joining them into one list. Tests compare these
 * lists with orders they compute themselves.
 */
#pragma once
// Devices and a store in a temporary directory for the store tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "model/ap_info_stu.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "store/sql_management.h"
#include "tests/util/temp_directory.h"

// The low 24 bits of index become the last three MAC bytes, so 300 (0x12C) gives
// 00:1a:2b:00:01:2c.
inline std::string MacOf(int index) {
  char text[18];
  std::snprintf(text, sizeof text, "00:1a:2b:%02x:%02x:%02x", (index >> 16) & 0xff,
                (index >> 8) & 0xff, index & 0xff);
  return text;
}

// A device as the engine hands it over: MAC text, address, name and a few
// radio values.
inline ap_info_stu MakeDevice(int index, std::string_view ip = {}) {
  ap_info_stu device{};
  const std::string mac = MacOf(index);
  // The copy includes the terminating NUL, since mac holds the address as a C string.
  std::memcpy(device.mac, mac.c_str(), mac.size() + 1);
  device.ap_type = 1;
  device.work_mode = 1;
  const std::string ipText =
      ip.empty() ? "10.0." + std::to_string(index / 256) + "." + std::to_string(index % 256)
                 : std::string(ip);
  const IpBytes bytes = ParseIpText(ipText);
  std::memcpy(device.ip, bytes.data(), bytes.size());
  SetAreaText(device.ap_name, device.ap_name_len, "Device " + std::to_string(index));
  SetAreaText(device.version, device.version_len, "V1.0." + std::to_string(index));
  SetAreaText(device.ssid, device.ssid_len, "Net" + std::to_string(index));
  device.channel = 36;
  device.tx_power = 20;
  return device;
}

class StoreTest : public ::testing::Test {
 protected:
  // directory_ is declared before store_, so the directory exists before the store opens data.db
  // in it and outlives the store on destruction.
  StoreTest() : store_(std::make_unique<CSqlManagement>(directory_.path() / "data.db")) {}

  CSqlManagement& store() { return *store_; }

  // The MAC texts of one query page, in order.
  std::vector<std::string> PageMacs(int sortKey, int pageSize, int pageNumber, int ascending,
                                    const std::string& search = {}) {
    std::vector<ap_info_stu> page;
    int pageCount = 0;
    int total = 0;
    // A failed query is recorded as a test failure, not an abort. AllMacs then sees whatever page
    // came back.
    EXPECT_TRUE(store().QueryDevicePage(sortKey, pageSize, pageNumber, ascending, search, page,
                                        pageCount, total));
    std::vector<std::string> macs;
    macs.reserve(page.size());
    for (const ap_info_stu& device : page) macs.emplace_back(device.mac);
    return macs;
  }

  // Every matching device's MAC text, page after page.
  std::vector<std::string> AllMacs(int sortKey, int ascending, const std::string& search = {},
                                   int pageSize = 15) {
    std::vector<std::string> macs;
    // Paging stops at the first empty page, so AllMacs relies on pages past the end coming back
    // empty rather than failing.
    for (int pageNumber = 1;; ++pageNumber) {
      const auto page = PageMacs(sortKey, pageSize, pageNumber, ascending, search);
      if (page.empty()) break;
      macs.insert(macs.end(), page.begin(), page.end());
    }
    return macs;
  }

  TempDirectory directory_;
  std::unique_ptr<CSqlManagement> store_;
};
