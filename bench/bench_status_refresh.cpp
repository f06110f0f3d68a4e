// The Status page, shown offscreen, over 50,000 stored devices written as the
// engine writes them (one upsert per full report). Prints medians in
// milliseconds: one refresh with 100 rows a page (the store's page query and
// the grid fill) and the query alone; then what a user waits for, each
// action timed until the page has repainted: a header click on every
// sortable column (both directions), a jump to another page, and typing a
// search text one key at a time, each key refiltering the list.

#include <unistd.h>
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "bench/bench_figures.h"
#include "bench/bench_require.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/t_edit.h"
#include "model/device_text.h"
#include "pages/status/status_dlg.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "style/application_app.h"

namespace {
constexpr int kDevices = 50000;
constexpr int kPageSize = 100;
constexpr int kRuns = 31;
// The Status page's sortable columns: Location to Time.
constexpr int kFirstSortableColumn = 2;
constexpr int kLastSortableColumn = 12;
constexpr int kSortRounds = 3;
// Typed one key at a time: the list narrows from every row holding "1" to
// the one device named mast-31337.
constexpr const char* kTypedSearch = "mast-31337";
constexpr int kSearchRounds = 5;

ap_info_stu Device(int i) {
  ap_info_stu device{};
  const uint8_t mac[6] = {0x02,
                          0,
                          0,
                          static_cast<uint8_t>(i >> 16),
                          static_cast<uint8_t>(i >> 8),
                          static_cast<uint8_t>(i)};
  std::snprintf(device.mac, sizeof device.mac, "%s", MacText(mac).c_str());
  device.ap_type = static_cast<uint16_t>(1 + i % 11);
  device.ap_status = kStatusOnline;
  device.work_mode = static_cast<uint8_t>(i % 3);
  device.up_time = static_cast<uint32_t>(i * 37);
  const uint8_t ip[4] = {10, 77, static_cast<uint8_t>(1 + i / 250),
                         static_cast<uint8_t>(1 + i % 250)};
  std::memcpy(device.ip, ip, 4);
  device.ap_name_len =
      static_cast<uint8_t>(std::snprintf(device.ap_name, sizeof device.ap_name, "mast-%05d", i));
  device.ssid_len =
      static_cast<uint8_t>(std::snprintf(device.ssid, sizeof device.ssid, "link-%d", i % 97));
  device.version_len =
      static_cast<uint8_t>(std::snprintf(device.version, sizeof device.version, "V2.%d", i % 5));
  device.channel = static_cast<uint8_t>(1 + i % 11);
  return device;
}

// Pages spread over the whole list, the last one first: the further a page
// lies, the more rows the store passes over to reach it.
int SpreadPage(int run) {
  constexpr int kPageCount = kDevices / kPageSize;
  return kPageCount - (run * 97) % kPageCount;
}

// Runs a user's action and lets the page repaint; the milliseconds it took.
double TimeAction(QApplication& application, const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  application.processEvents();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void PrintFigure(const std::string& name, const std::vector<double>& milliseconds) {
  std::printf("%s_median_ms %.2f\n", name.c_str(), Median(milliseconds));
  std::printf("%s_max_ms %.2f\n", name.c_str(),
              *std::max_element(milliseconds.begin(), milliseconds.end()));
}
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const auto dir =
      std::filesystem::temp_directory_path() / ("bench-status-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<double> refresh, query, sort, paging, typing, searchedSort;
  {
    CSqlManagement store(dir / "data.db");
    for (int i = 0; i < kDevices; ++i) Require(store.UpsertDevice(Device(i)), "storing a device");
    std::vector<std::string> macs;
    if (!store.GetAllMacs(macs) || macs.size() != kDevices) {
      std::fprintf(stderr, "bench_status_refresh: %zu devices stored, not %d\n", macs.size(),
                   kDevices);
      return 1;
    }
    // An engine that is never started: no announced devices join the page.
    CDeviceEngine engine(store);
    CShellServices services(engine, store);
    CApplicationApp app;
    app.skin = BuildSkinPaths(SOURCE_DIR "/resources/Skin", 1033);
    CStatusDlg page(app, services, nullptr);
    page.SetPageSize(kPageSize);
    page.show();
    page.Refresh(1);

    using Clock = std::chrono::steady_clock;
    for (int run = 0; run < kRuns; ++run) {
      const int pageNumber = SpreadPage(run);
      auto start = Clock::now();
      page.Refresh(pageNumber);
      refresh.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (page.StoredTotal() != kDevices) {
        std::fprintf(stderr, "bench_status_refresh: the page counted %d devices\n",
                     page.StoredTotal());
        return 1;
      }

      std::vector<ap_info_stu> rows;
      int pages = 0, total = 0;
      start = Clock::now();
      Require(store.QueryDevicePage(1, kPageSize, pageNumber, 0, {}, rows, pages, total),
              "the page query");
      query.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    const auto clickEveryHeader = [&](std::vector<double>& times) {
      for (int round = 0; round < kSortRounds; ++round) {
        for (int column = kFirstSortableColumn; column <= kLastSortableColumn; ++column) {
          // The second click on a column sorts it the other way.
          for (int click = 0; click < 2; ++click) {
            times.push_back(TimeAction(application, [&] { page.Grid()->ClickCell(0, column); }));
          }
        }
      }
    };
    clickEveryHeader(sort);

    for (int run = 0; run < kRuns; ++run) {
      const int pageNumber = SpreadPage(run);
      paging.push_back(TimeAction(application, [&] { page.OnPagingMessage(pageNumber); }));
    }

    const std::string typed = kTypedSearch;
    for (int round = 0; round < kSearchRounds; ++round) {
      for (std::size_t length = 1; length <= typed.size(); ++length) {
        const QString text = QString::fromStdString(typed.substr(0, length));
        typing.push_back(TimeAction(application, [&] { page.SearchEdit()->setText(text); }));
      }
      if (page.StoredTotal() != 1) {
        std::fprintf(stderr, "bench_status_refresh: \"%s\" matched %d devices, not 1\n",
                     kTypedSearch, page.StoredTotal());
        return 1;
      }
      page.SearchEdit()->clear();
      application.processEvents();
    }

    // Sorting a filtered list: "mast-1" is in 10,000 names.
    page.SearchEdit()->setText(QStringLiteral("mast-1"));
    application.processEvents();
    clickEveryHeader(searchedSort);
  }
  std::filesystem::remove_all(dir);
  PrintFigure("status_refresh_100_rows_50000_devices", refresh);
  PrintFigure("status_query_100_rows_50000_devices", query);
  PrintFigure("status_sort_click_50000_devices", sort);
  PrintFigure("status_page_jump_50000_devices", paging);
  PrintFigure("status_search_key_50000_devices", typing);
  PrintFigure("status_sort_click_searched_50000_devices", searchedSort);
  return 0;
}
