#pragma once
// CSqlManagement: the one device store. It keeps the devices the engine has
// found (table ap_info, one row per MAC) and the access points of the last site
// survey (table ap_other_info) in a scratch SQLite database that is recreated
// empty when the store is created and removed when it is destroyed.
//
// Thread safety: every operation may be called from any thread; one lock
// serialises them and is held for each whole operation. Errors are results,
// never exceptions: a failed operation returns a Status that carries SQLite's
// own message, and changes nothing it was given to fill. A store whose
// database could not be opened stays usable as an object, but every
// operation fails with the reason it could not be opened. A change of one
// device's row that finds no such row fails as NotFound. The queries that
// return a plain value (GetDeviceStatus, IsUpgradeWaiting,
// HasBridgedStations) read a failure as 0 or false and log its reason.
//
// Every statement binds its values. Writes are visible to every operation at
// once; they reach the file in grouped transactions (at most about 50 ms
// apart while writes go on), since nothing else reads the scratch file.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/ap_info_stu.h"
#include "model/scan_entry.h"
#include "util/status.h"

class CSqlManagement {
 public:
  // $XDG_RUNTIME_DIR/<program>/data.db, else a private folder under the
  // temporary directory.
  static std::filesystem::path DefaultDatabasePath();

  // Time since an arbitrary start (only differences count), by which grouped
  // writes are committed once they are 50 ms old; the steady clock when empty.
  using StoreClock = std::function<std::chrono::milliseconds()>;

  // Deletes any file at the path, creates the schema and opens the database.
  explicit CSqlManagement(std::filesystem::path databasePath, StoreClock now = {});
  virtual ~CSqlManagement();
  CSqlManagement(const CSqlManagement&) = delete;
  CSqlManagement& operator=(const CSqlManagement&) = delete;

  bool IsOpen() const;
  // Why the database could not be opened or given its tables; success once open.
  Status OpenStatus() const;
  const std::filesystem::path& DatabasePath() const;

  // Runs statement text as given (up to three attempts), after committing the
  // grouped writes so that it acts on the file as any connection sees it.
  Status ExecuteSql(const std::string& statement);

  // What storing a full report does to the device's status.
  enum class ReportStatus {
    kOnline,  // ap_status 1, "Online"
    // A stored row keeps its status: the report was asked for after a command's
    // answer had set it ("Bridge success", "Restarting", ...).
    kKeepStored,
  };
  Status UpsertDevice(const ap_info_stu& device, ReportStatus status = ReportStatus::kOnline);
  Status UpdateKeepalive(const std::string& ipText, const std::string& macText, uint32_t upTime);
  Status SetDeviceStatus(const std::string& macText, int status);
  // NotFound unless the device is stored "Upgrade wait" (or "Upgrade fail").
  Status PromoteUpgradeWait(const std::string& macText);
  Status ClearUpgradeFail(const std::string& macText);
  bool IsUpgradeWaiting(const std::string& macText);
  int GetDeviceStatus(const std::string& macText);
  // An empty record (mac "") when no such device is stored; the first
  // stored device for an empty MAC text.
  Status GetDevice(const std::string& macText, ap_info_stu& device);
  Status GetAllIps(std::vector<std::string>& ips);
  Status GetAllMacs(std::vector<std::string>& macs);
  Status DeleteDevice(const std::string& macText);
  bool HasBridgedStations(const std::string& macText);

  Status StoreScanResults(const uint8_t* payload, std::size_t length);
  Status ClearScanResults();
  Status GetScanResults(int sortKey, int ascending, std::vector<ScanEntry>& entries);
  // An empty entry when the last survey did not see that access point.
  Status GetScanResult(const std::string& macText, ScanEntry& entry);

  // One page of the devices matching the search text, ordered by the sort key.
  // Appends the page's records to `page`, sets `pageCount`, adds the number of
  // matching rows to `total`. Pages start at 1.
  Status QueryDevicePage(int sortKey, int pageSize, int pageNumber, int ascending,
                         const std::string& searchText, std::vector<ap_info_stu>& page,
                         int& pageCount, int& total);
  // The number of stored devices, whatever a search matches: one count over
  // the table's key.
  Status CountDevices(int& count);
  // Every device matching the search text, in the order of QueryDevicePage
  // (the pages one after another). Appends them to `devices`.
  Status QueryDeviceList(int sortKey, int ascending, const std::string& searchText,
                         std::vector<ap_info_stu>& devices);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
