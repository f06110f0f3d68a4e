#pragma once
// CLinksDlg: the Device links page. A tree of the stored devices: each access
// point with the stations bridged to it (a station names its access point by
// that AP's wireless MAC), then the stations whose access point is not in the
// list under one "Access point not found" branch per MAC and SSID they name,
// then every other device. Branches fold and unfold; the container refreshes
// the page as it refreshes the list pages, and a refresh keeps what the user
// folded, the device chosen and the place scrolled to. The search box keeps
// the devices whose name, IP, MAC or SSID contain its text: a station found
// keeps its branch shown, a branch found keeps all of it. A double click on a
// device opens the device management dialog, as the Management page does.
//
// Reads the store and sends through the engine by its page services; owns
// its child widgets. User-interface thread only.

#include <QTimer>
#include <string>
#include <vector>

#include "controls/t_dialog.h"
#include "model/ap_info_stu.h"
#include "operations/sender_slot.h"
#include "pages/container_page.h"

struct CApplicationApp;
class CPageServices;
class CTButtonPicture;
class CTEdit;
class CTStatic;
class QTreeWidget;
class QTreeWidgetItem;

class CLinksDlg : public CTDialog, public CContainerPage {
  Q_OBJECT
 public:
  enum Column { kName, kIp, kMac, kWorkMode, kStatus, kChannel, kSsid, kColumnCount };
  static constexpr int kDialogRefreshMs = 2000;

  CLinksDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);
  ~CLinksDlg() override;

  // Reads the devices again and rebuilds the tree.
  void RefreshPage() override;
  // What a double click on an item does: the dialog of the item's device,
  // nothing for a branch heading.
  void OpenConfiguration(QTreeWidgetItem* item);

  QTreeWidget* Tree() const { return tree_; }
  CTEdit* SearchEdit() const { return search_; }
  CTStatic* CountText() const { return counts_; }
  // The device an item shows; null for a branch heading.
  const ap_info_stu* ItemRecord(const QTreeWidgetItem* item) const;

  // Test seams: the refresh after the dialog, and the sender's end.
  void SetDialogRefreshInterval(int milliseconds) { dialogRefresh_.setInterval(milliseconds); }
  bool IsDialogRefreshPending() const { return dialogRefresh_.isActive(); }
  void WaitForSender() { sender_.Wait(); }

 private:
  QTreeWidgetItem* DeviceItem(std::size_t index, bool wireless);
  QTreeWidgetItem* HeadingItem(const QString& text);
  // Hides what the search text does not find; unfolds the branches that hold
  // a device found.
  void ApplyFilter();
  // What identifies an item across refreshes: the device's MAC, or the
  // heading's kind and the MAC it names.
  static QString ItemKey(const QTreeWidgetItem* item);
  void ShowCounts(std::size_t accessPoints, std::size_t linked, std::size_t orphans);

  const CApplicationApp& app_;
  CPageServices& services_;
  std::vector<ap_info_stu> records_;
  QTreeWidget* tree_;
  CTEdit* search_;
  CTStatic* counts_;
  CTButtonPicture* expand_;
  CTButtonPicture* collapse_;
  std::string readFailure_;  // the reason last told, until a refresh reads the list
  QTimer dialogRefresh_;
  // Declared last, so it is joined before the members it may use go.
  CSenderSlot sender_;
};
