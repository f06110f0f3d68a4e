#pragma once
// CBridgeDlg: the Bridge page. The device list (no check boxes, no devices
// that only announced themselves) with a Bridge picture per row that opens
// the bridge wizard for that device, modally and with the container's
// automatic refresh off. The list shows where each device's mode switch
// stands; a device whose switch is at the AP position gets a message instead
// of the wizard. Either way the list is read again 2 s later, when
// the device's answer may have set its status.
//
// Reaches the engine and the store through its page services; the wizard's
// workers end with the wizard. User-interface thread only.

#include <QTimer>

#include "pages/list_page/list_page_dlg.h"

class CBridgeDlg : public CListPageDlg {
  Q_OBJECT
 public:
  static constexpr int kReloadMs = 2000;
  static constexpr int kIpColumn = 3;
  static constexpr int kOperateColumn = 11;

  CBridgeDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);

  // Test seams for the reload after the wizard.
  void SetReloadInterval(int milliseconds) { reload_.setInterval(milliseconds); }
  bool IsReloadPending() const { return reload_.isActive(); }

 protected:
  void OnBodyClick(int row, int column) override;

 private:
  void OpenWizard(const std::string& mac);

  QTimer reload_;
};
