#pragma once
// CDeviceSearchRun: the device search a list page runs from its Search
// button. Pressing it starts the engine again if another program held the
// device ports when it was started, releases and forgets the devices that
// only announced themselves, deletes the rows of devices no longer online, broadcasts a
// search that reads every answering device afresh and shows page 1 of the
// whole list; then every 3 s for 30 s it
// searches again and shows page 1, unless the button (reading "Stop"
// meanwhile) ends the run early. While it runs, the page's search box, grid
// and page-size list, the menu and the container's automatic refresh are
// locked, and the search animation plays.
//
// Owned by its page (its QObject parent), which outlives it and owns the
// button and the animation. User-interface thread only.

#include <QObject>
#include <QTimer>
#include <optional>

#include "operations/device_search.h"

class CListPageDlg;
class CPageServices;
class CTButtonPicture;
class CTPicture;

class CDeviceSearchRun : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 1000;
  static constexpr int kTicks = 30;
  static constexpr int kTicksPerSearch = static_cast<int>(CDeviceSearch::kRepeat.count()) / kTickMs;

  CDeviceSearchRun(CListPageDlg& page, CPageServices& services, CTButtonPicture& button,
                   CTPicture& animation);

  // The Search button: starts a run, or ends the one going.
  void Toggle();
  // One second of the run; its timer calls it.
  void Tick();

  bool IsRunning() const { return running_; }
  int Ticks() const { return ticks_; }
  // Test seam: the tick's period.
  void SetTickInterval(int milliseconds) { timer_.setInterval(milliseconds); }

 signals:
  // A run begins, before its first refresh; a run has ended and the page
  // shows its stored page again.
  void started();
  void finished();

 private:
  void Start();
  void Stop();
  void Lock(bool running);

  CListPageDlg& page_;
  CPageServices& services_;
  CTButtonPicture& button_;
  CTPicture& animation_;
  QTimer timer_;
  bool running_ = false;
  int ticks_ = 0;
  std::optional<CDeviceSearch> search_;
};
