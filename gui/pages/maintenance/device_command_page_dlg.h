#pragma once
// CDeviceCommandPageDlg: a list page whose command runs for a while on the
// ticked devices while the rows' "Status" cells follow them (the Reboot,
// Restore and Upgrade pages). A Status cell other than "Outline" is written
// in the online colour. A periodic refresh would overwrite the followed
// cells, so the container refreshes these pages only when they are shown.
//
// User-interface thread only.

#include <string>

#include "pages/list_page/list_page_dlg.h"

class CDeviceCommandPageDlg : public CListPageDlg {
  Q_OBJECT
 public:
  bool RefreshesPeriodically() const override { return false; }

  // Shows `status` in the Status cell of the first row whose device has
  // `mac`, and keeps it in that row's record; nothing when no row shows it.
  void ShowDeviceStatus(const std::string& mac, int status);

 protected:
  CDeviceCommandPageDlg(const CApplicationApp& app, CPageServices& services, int pageId, int gridId,
                        ListColumns columns, int initialSortColumn, QWidget* parent);

  void OnRowFilled(int row, const ap_info_stu& record) override;
  // A message box with the exclamation icon.
  void Warn(const char* key);

 private:
  void WriteStatusCell(int row, int status);

  int statusColumn_;
};
