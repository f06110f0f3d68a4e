/*
 * Writes the Status cell of a device command page's rows, both from each record as the grid is
 * filled and later from status updates found by MAC. The kept row record is updated along with the
 * cell, so a later redraw of the row shows the same value.
 */
#include "pages/maintenance/device_command_page_dlg.h"

#include "controls/grid/grid_ctrl.h"
#include "controls/message_box.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"

CDeviceCommandPageDlg::CDeviceCommandPageDlg(const CApplicationApp& app, CPageServices& services,
                                             int pageId, int gridId, ListColumns columns,
                                             int initialSortColumn, QWidget* parent)
    : CListPageDlg(app, services, pageId, gridId, columns, initialSortColumn, parent),
      statusColumn_(ColumnOf(columns, PageColumn::kStatus)) {}

void CDeviceCommandPageDlg::OnRowFilled(int row, const ap_info_stu& record) {
  WriteStatusCell(row, record.ap_status);
}

void CDeviceCommandPageDlg::WriteStatusCell(int row, int status) {
  if (statusColumn_ < 0) return;
  // Any status other than kStatusOutline gets the online style; both writers take the same
  // arguments, so only the style differs.
  const auto write = status != kStatusOutline ? &SetGridCellOnline : &SetGridCell;
  write(app_.style, *Grid(), row, statusColumn_, QString::fromStdString(StatusText(status)),
        Qt::AlignCenter);
}

void CDeviceCommandPageDlg::ShowDeviceStatus(const std::string& mac, int status) {
  // Body rows start at 1 because row 0 is the header; MutableRowRecord gives null past the last
  // row, which ends the scan.
  for (int row = 1; ap_info_stu* record = MutableRowRecord(row); ++row) {
    // The record's MAC is compared as terminated text. Only the first matching row is updated,
    // because of the return below.
    if (TerminatedText(record->mac) != mac) continue;
    record->ap_status = status;
    WriteStatusCell(row, status);
    return;
  }
}

void CDeviceCommandPageDlg::Warn(const char* key) {
  ShowMessage(this, {MessageIcon::kExclamation, QString(), Tr(key)});
}
