#include "pages/list_page/device_search_run.h"

#include <QComboBox>

#include "controls/grid/grid_ctrl.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_picture.h"
#include "pages/list_page/list_page_dlg.h"
#include "pages/page_services.h"
#include "protocol/device_engine.h"
#include "translation/window_translation.h"
#include "util/log.h"

CDeviceSearchRun::CDeviceSearchRun(CListPageDlg& page, CPageServices& services,
                                   CTButtonPicture& button, CTPicture& animation)
    : QObject(&page), page_(page), services_(services), button_(button), animation_(animation) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &CDeviceSearchRun::Tick);
}

void CDeviceSearchRun::Toggle() {
  if (running_) {
    Stop();
  } else {
    Start();
  }
}

void CDeviceSearchRun::Start() {
  running_ = true;
  CDeviceEngine& engine = services_.Engine();
  // Another program may have held the device ports until now.
  if (!engine.IsRunning() && !engine.PortsInUse().empty()) {
    const Status restarted = engine.RetryStart();
    // Ports still held are named over the list; another reason goes to the log.
    if (!restarted && engine.PortsInUse().empty()) {
      LogWarning(restarted, "cannot start the device engine");
    }
  }
  emit started();
  // Each device that answers is read afresh, so a status a command left
  // ("Restarting", "Bridge success", ...) gives way to what it reports now.
  search_.emplace(DeviceSearchSteps::Of(engine),
                  DeviceSearchPlan::Fresh(std::chrono::milliseconds(kTicks * kTickMs)));
  ticks_ = 0;
  search_->AdvanceTo(CDeviceSearch::Duration::zero());
  // Clearing the search text shows page 1 of the whole list.
  if (page_.SearchEdit()->text().isEmpty()) {
    page_.Refresh(1);
  } else {
    page_.SearchEdit()->clear();
  }
  animation_.show();
  animation_.Draw();
  button_.setText(Tr("Stop"));
  Lock(true);
  timer_.start();
}

void CDeviceSearchRun::Stop() {
  timer_.stop();
  running_ = false;
  animation_.hide();
  button_.setText(Tr("Search"));
  Lock(false);
  page_.RefreshPage();
  emit finished();
}

void CDeviceSearchRun::Lock(bool running) {
  page_.SearchEdit()->setEnabled(!running);
  page_.Grid()->setEnabled(!running);
  page_.PageSizeList()->setEnabled(!running);
  services_.EnableMenuButtons(!running);
  services_.SetAutomaticRefresh(!running);
}

void CDeviceSearchRun::Tick() {
  if (!running_) return;
  ++ticks_;
  const bool searched = search_->AdvanceTo(std::chrono::milliseconds(ticks_ * kTickMs));
  if (search_->IsFinished()) {
    Stop();
  } else if (searched) {
    page_.Refresh(1);
  }
}
