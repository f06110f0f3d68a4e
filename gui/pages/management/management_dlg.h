#pragma once
// CManagementDlg: the Management page. The device list with each device's
// main settings, without check boxes and without a search of its own; a
// click on a row's Operate picture opens the device management dialog on
// that device's stored record, with the container's automatic refresh off
// while it is open. The list is read again 2 s after the dialog closes,
// whether it saved or not, so the devices' answers show.
//
// A save's messages go out from the page's sender thread, which may outlive
// the dialog; the page joins it when it closes. Talks to the engine, the
// store and the container through its page services. User-interface thread
// only.

#include <QTimer>

#include "operations/sender_slot.h"
#include "pages/list_page/list_page_dlg.h"

class CManagementConfigDlg;

class CManagementDlg : public CListPageDlg {
  Q_OBJECT
 public:
  static constexpr int kIpColumn = 3;
  static constexpr int kOperateColumn = 10;
  static constexpr int kDialogRefreshMs = 2000;

  CManagementDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);
  ~CManagementDlg() override;

  // What a click on a row's Operate cell does.
  void OpenConfiguration(int row);

  // Test seams: the refresh after the dialog, and the sender's end.
  void SetDialogRefreshInterval(int milliseconds) { dialogRefresh_.setInterval(milliseconds); }
  bool IsDialogRefreshPending() const { return dialogRefresh_.isActive(); }
  void WaitForSender() { sender_.Wait(); }

 protected:
  void OnBodyClick(int row, int column) override;

 private:
  QTimer dialogRefresh_;
  // Declared last, so it is joined before the members it may use go.
  CSenderSlot sender_;
};

// The Management page's columns, in grid order.
ListColumns ManagementColumns();
