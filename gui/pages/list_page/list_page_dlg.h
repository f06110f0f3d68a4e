#pragma once
// CListPageDlg: the device list page every list page is built on: search box,
// page-size list, refresh button, grid with a check-box column, serial
// numbers and click-to-sort headers, paging control and device count. A page
// gives its column table and initial sort column, and may add rows the store
// does not hold and act on clicks of its own columns.
//
// The page keeps the Device record of every row it shows, in grid order.
// Selections, clicks and edits read the devices from these records, never
// back from the grid's texts. A refresh keeps the ticks of the rows whose
// device (by MAC) is listed again, so a periodic refresh never unticks what
// the user chose for a command.
//
// Every list page can export its whole list (all pages, filtered and sorted
// as shown) to a CSV file, with the page's columns as the grid shows them.
// A row whose device is in no local subnet is marked, with the reason as the
// tip of its address, and commands check their devices with CheckReachable
// before anything is sent.
//
// Reaches the store and the container through its page services; owns its
// child widgets. User-interface thread only.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "controls/t_dialog.h"
#include "model/device_target.h"
#include "pages/container_page.h"
#include "pages/list_page/list_columns.h"
#include "pages/list_page/list_page_state.h"
#include "store/device_list_csv.h"
#include "util/status.h"

struct CApplicationApp;
class CPageServices;
class CGridCtrl;
class CTEdit;
class CTMultiPages;
class CTStatic;
class CTButtonPicture;
class QComboBox;
class QDialog;

class CListPageDlg : public CTDialog, public CContainerPage {
  Q_OBJECT
 public:
  static constexpr int kPageSizes[] = {15, 30, 50, 100};
  static constexpr int kDefaultPageSizeIndex = 1;

  // Which selected devices a command takes; an empty filter takes them all.
  using RecordFilter = std::function<bool(const ap_info_stu&)>;

  CListPageDlg(const CApplicationApp& app, CPageServices& services, int pageId, int gridId,
               ListColumns columns, int initialSortColumn, QWidget* parent);

  // Queries the page of devices and rewrites the grid, the paging control and
  // the count text.
  void Refresh(int pageNumber);
  void RefreshPage() override { Refresh(state_.pageNumber); }
  // Another page of the list, shown from its first row.
  void OnPagingMessage(int pageNumber) override { RefreshFromTop(pageNumber); }

  // The record shown in a body row; null for the header row and rows past
  // the last.
  const ap_info_stu* RowRecord(int row) const;
  // The records of the ticked rows in grid order, those `keep` accepts.
  std::vector<ap_info_stu> SelectedRecords(const RecordFilter& keep = {}) const;
  // The same devices as command targets.
  std::vector<DeviceTarget> CollectSelection(const RecordFilter& keep = {}) const;

  const ListPageState& State() const { return state_; }
  int PageSize() const;
  void SetPageSize(int size);
  int StoredTotal() const { return total_; }
  CGridCtrl* Grid() const { return grid_; }
  CTEdit* SearchEdit() const { return search_; }
  QComboBox* PageSizeList() const { return pageSize_; }
  CTMultiPages* Paging() const { return paging_; }
  CTStatic* CountText() const { return count_; }
  CTButtonPicture* ExportButton() const { return export_; }

  // Export: asks for a file and writes the whole list to it; a message box
  // says where it went, or why it could not be written.
  void OnExportButton();
  // Every record of the list in its order (the stored devices that match the
  // search text, then the rows the page adds), as the pages show them one
  // after another. A failure says why the store cannot answer.
  Status ListedRecords(std::vector<ap_info_stu>& records) const;
  // The columns an exported file holds, with their headers in the current
  // language.
  std::vector<CsvColumn> ExportColumns() const;

 protected:
  // Rows after the stored ones on a page with room left; at most `room`.
  virtual std::vector<ap_info_stu> UnstoredRecords(const std::string& /*searchText*/,
                                                   int /*room*/) const {
    return {};
  }
  // A click on a body row outside the check-box column.
  virtual void OnBodyClick(int /*row*/, int /*column*/) {}
  // A body row has been written from its record; a page may restyle cells.
  virtual void OnRowFilled(int /*row*/, const ap_info_stu& /*record*/) {}

  // True when every device can be sent to; otherwise shows why the first
  // that cannot be reached cannot, and returns false. Commands call it with
  // their selection before they open a form or send.
  bool CheckReachable(const std::vector<DeviceTarget>& devices);

  // The kept record of a row, for a page that changed what the row shows.
  ap_info_stu* MutableRowRecord(int row);
  // A skinned button of the row of command buttons above the grid, at `x`;
  // `key` is its text's language key.
  CTButtonPicture* AddCommandButton(const char* id, const char* key, int x);
  // The skin picture the Operate column's image is cut from, for a page whose
  // Operate cell does something other than open the device's web page.
  void SetOperatePicture(const std::string& path);
  // Runs a modal dialog with the container's automatic refresh off; the
  // dialog's result.
  int ExecWithoutAutomaticRefresh(QDialog& dialog);
  void SetSearchText(const QString& text);
  // A refresh that shows a new list (another filter, order, page size or
  // page): the grid scrolls back to its first row. The periodic refresh keeps
  // the place the user scrolled to.
  void RefreshFromTop(int pageNumber);

  const CApplicationApp& app_;
  CPageServices& services_;

 private:
  void FillRow(int row, const ap_info_stu& record, int serial);
  // Marks the address of a device in no local subnet; UnreachableTip gives
  // the reason.
  void MarkUnreachable(int row);
  QString UnreachableTip(int row, int column) const;
  bool WriteExport(const QString& path);
  void OnCellClicked(int row, int column);
  // The header box ticks or clears the rows of the page shown, and shows
  // ticked exactly when the page has rows and every one is ticked.
  void TickPage(bool ticked);
  bool AllRowsTicked() const;
  void ShowHeaderBoxState();
  // "n of m" while a search text narrows the list.
  void ShowCount(int matching);
  // A refresh that could not read the list keeps the rows shown and says
  // why, once for each reason: the page refreshes on a timer.
  void ShowReadFailure(const Status& failure);
  bool HasCheckBoxes() const;

  int pageId_;
  ListColumns columns_;
  ListPageState state_;
  int total_ = 0;
  std::string readFailure_;  // the reason last told, until a refresh reads the list
  // One per body row: records_[row - 1].
  std::vector<ap_info_stu> records_;
  CGridCtrl* grid_;
  CTEdit* search_;
  QComboBox* pageSize_;
  CTButtonPicture* refresh_;
  CTMultiPages* paging_;
  CTStatic* count_;
  CTButtonPicture* export_;
};
