#pragma once
// CSystemToolDlg: the page that lists the PC's physical network adapters as
// the device engine sees them, with their description, hardware address and
// IPv4 addresses, refreshed every five seconds while the page exists (shown or
// hidden). Each refresh asks the engine again, which also keeps the engine's
// own adapter address list current. Without any usable adapter a note over
// the empty grid says what that means and how to admit a virtual one. A
// button opens the folder of the program's log (see CLogFile).
//
// Reaches the engine through its page services. User-interface thread only.

#include <QTimer>
#include <vector>

#include "controls/t_dialog.h"
#include "model/host_nics_info.h"
#include "pages/container_page.h"

struct CApplicationApp;
class CPageServices;
class CGridCtrl;
class CTStatic;
class CGridNote;
class CTButtonPicture;

class CSystemToolDlg : public CTDialog, public CContainerPage {
  Q_OBJECT
 public:
  static constexpr int kRefreshMs = 5000;

  CSystemToolDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent);

  // Reads the adapters and rewrites the grid and the count.
  void Fill();
  CGridCtrl* Grid() const { return grid_; }
  CGridNote* Note() const { return note_; }
  CTButtonPicture* LogFolderButton() const { return logFolder_; }

  // Opens the log's folder in the desktop's file manager (made first when
  // it is missing); without one, the address opener shows its path.
  void OpenLogFolder();

 private:
  const CApplicationApp& app_;
  CPageServices& services_;
  CGridCtrl* grid_;
  CTStatic* count_;
  CGridNote* note_;
  CTButtonPicture* logFolder_;
  QTimer timer_;
};

// The grid texts of one adapter: "ID", "Description", "MAC", "IP".
std::vector<QString> AdapterRowTexts(int number, const HostNicsInfo& adapter);
