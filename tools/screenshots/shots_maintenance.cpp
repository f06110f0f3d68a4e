// The Reboot, Restore and Upgrade pages at work: the wait dialog while the
// ticked devices' Status cells change, what the page says at the end of the
// wait, and the upgrade dialog with a file chosen, in phase one and in phase
// two, over its page, its messages of an empty file and of a server that did
// not start, and what it says at the end.

#include <QMessageBox>
#include <utility>

#include "app/application_dlg.h"
#include "app/child_dlg.h"
#include "app/menu_dlg.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/message_box.h"
#include "forms/wait_dialog.h"
#include "i18n/fill_numbers.h"
#include "i18n/language.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/command_summary.h"
#include "pages/maintenance/restart_page_dlg.h"
#include "pages/maintenance/upgrade_config_dlg.h"
#include "pages/maintenance/upgrade_dlg.h"
#include "pages/page_ids.h"
#include "style/application_app.h"
#include "tools/screenshots/shot_support.h"
#include "translation/window_translation.h"

namespace {

// Shows the page and ticks its first `ticked` rows.
template <typename Page>
Page& ShowPage(const ShotContext& context, int pageId, int ticked) {
  context.window.Menu()->Select(pageId);
  // The container's refresh of the page just shown, now rather than later.
  context.window.Container()->OnTimer(CChildDlg::kShowTimer);
  auto& page = *static_cast<Page*>(context.window.Container()->Page(pageId));
  for (int row = 1; page.RowRecord(row); ++row) page.Grid()->SetCheck(row, 0, row <= ticked);
  return page;
}

std::string MacOfRow(const CListPageDlg& page, int row) {
  return TerminatedText(page.RowRecord(row)->mac);
}

void TakeWaitShot(const ShotContext& context, CRestartPageDlg& page, int status,
                  const char* waitKey, const QString& name) {
  CWaitDlg wait(CRestartPageDlg::kWaitSeconds, true, page.Searches(), {},
                context.app.SkinFile(context.app.skin.closeWait), &page);
  wait.SetWaitText(QString::fromStdString(FillNumbers(TranslateText(waitKey), {3})));
  ShowForShot(wait, context.window.geometry().center() - wait.rect().center());
  for (int tick = 0; tick < 50; ++tick) wait.Tick();
  // Two of the three ticked devices have acknowledged.
  page.ShowDeviceStatus(MacOfRow(page, 1), status);
  page.ShowDeviceStatus(MacOfRow(page, 3), status);
  Save(context, GrabScreenArea(context.window.frameGeometry()), name);
}

// A summary box as the page shows it at the end, over the window.
void TakeSummaryShot(const ShotContext& context, const std::string& text, const QString& name) {
  const auto box = MakeMessageBox(
      &context.window, {MessageIcon::kExclamation, QString(), QString::fromStdString(text), true},
      QMessageBox::Ok);
  box->adjustSize();
  ShowForShot(*box, context.window.geometry().center() - box->rect().center());
  Save(context, GrabScreenArea(context.window.frameGeometry()), name);
}

// The end of the wait: the first ticked device is back, the second did not
// answer, the third is not back yet.
void TakeRestartSummaryShot(const ShotContext& context, CRestartPageDlg& page,
                            const QString& name) {
  const std::vector<DeviceTarget> ticked = page.CollectSelection();
  const RestartOutcome outcomes[] = {RestartOutcome::kBack, RestartOutcome::kNoAnswer,
                                     RestartOutcome::kNotBack};
  std::vector<RestartResult> results;
  for (std::size_t i = 0; i < ticked.size() && i < std::size(outcomes); ++i) {
    results.push_back({ticked[i], outcomes[i]});
  }
  TakeSummaryShot(context, RestartSummaryText(results), name);
}

UpgradeProgress Report(const std::vector<DeviceTarget>& devices, UpgradePhase phase, int position,
                       int range, std::initializer_list<int> statuses) {
  UpgradeProgress progress;
  progress.phase = phase;
  progress.position = position;
  progress.range = range;
  auto status = statuses.begin();
  for (const DeviceTarget& device : devices) {
    progress.devices.push_back({device, true, true, *status});
    if (status + 1 != statuses.end()) ++status;
  }
  return progress;
}

}  // namespace

void TakeMaintenanceShots(const ShotContext& context) {
  {
    auto& page = ShowPage<CRebootDlg>(context, kRebootPage, 3);
    // The question as the page asks it, over the page.
    const auto box = MakeMessageBox(
        &context.window,
        {MessageIcon::kQuestion, QString(),
         QString::fromStdString(FillNumbers(
             TranslateText("Are you sure you want to restart the %d selected devices?"), {3}))},
        QMessageBox::Ok | QMessageBox::Cancel);
    ShowForShot(*box, context.window.geometry().center() - box->rect().center());
    Save(context, GrabScreenArea(context.window.frameGeometry()),
         QStringLiteral("reboot_question"));
    box->hide();
    TakeWaitShot(context, page, kStatusRestarting, TextKey("Waiting for %d devices to restart"),
                 QStringLiteral("reboot_wait"));
    page.RefreshPage();
    TakeRestartSummaryShot(context, page, QStringLiteral("reboot_summary"));
  }
  {
    auto& page = ShowPage<CRestoreDlg>(context, kRestorePage, 3);
    TakeWaitShot(context, page, kStatusReseting, TextKey("Waiting for %d devices to reset"),
                 QStringLiteral("restore_wait"));
    page.RefreshPage();
    TakeRestartSummaryShot(context, page, QStringLiteral("restore_summary"));
  }

  auto& page = ShowPage<CUpgradeDlg>(context, kUpgradePage, 3);
  const std::vector<DeviceTarget> selection = page.CollectSelection();
  {
    // What the page asks when more than ten devices are ticked.
    const auto box = MakeMessageBox(
        &context.window,
        {MessageIcon::kQuestion, QString(),
         Tr("More than 10 devices are selected. Upgrade them in waves of 10, stations before "
            "their access point?")},
        QMessageBox::Ok | QMessageBox::Cancel);
    ShowForShot(*box, context.window.geometry().center() - box->rect().center());
    Save(context, GrabScreenArea(context.window.frameGeometry()),
         QStringLiteral("upgrade_waves_question"));
    box->hide();
  }
  CUpgradeConfigDlg dialog(
      context.app, context.engine, context.store, selection,
      [&page](const std::string& mac, int status) { page.ShowDeviceStatus(mac, status); },
      &context.window);
  dialog.SetFileChooser(
      [](QWidget*) { return QStringLiteral("/home/ops/Downloads/KT600-V2.5.0-240901.bin"); });
  dialog.OnScan();
  ShowForShot(dialog, context.window.geometry().center() - dialog.rect().center());
  Save(context, GrabScreenArea(context.window.frameGeometry()), QStringLiteral("upgrade_idle"));

  // The reports of a run of the first model's devices.
  std::vector<DeviceTarget> chosen;
  for (const DeviceTarget& device : selection) {
    if (device.model == selection.front().model) chosen.push_back(device);
  }
  dialog.ShowProgress(
      Report(chosen, UpgradePhase::kTransfer, 37, 120, {kStatusUpgradeWait, kStatusOnline}));
  Save(context, GrabScreenArea(context.window.frameGeometry()),
       QStringLiteral("upgrade_phase_one"));
  dialog.ShowProgress(
      Report(chosen, UpgradePhase::kUpgrading, 88, 130, {kStatusUpgrading, kStatusUpgradeSuccess}));
  Save(context, GrabScreenArea(context.window.frameGeometry()),
       QStringLiteral("upgrade_phase_two"));
  // The same dialog in the second of three waves.
  dialog.ShowWave(1, 3);
  dialog.ShowProgress(
      Report(chosen, UpgradePhase::kTransfer, 52, 120, {kStatusUpgradeWait, kStatusUpgrading}));
  Save(context, GrabScreenArea(context.window.frameGeometry()), QStringLiteral("upgrade_wave"));

  // What the dialog says of an empty file, and of a server that did not
  // start, in the server's own words.
  const std::pair<QString, QString> messages[] = {
      {Tr("The upgrade file is empty!"), QStringLiteral("upgrade_empty_file")},
      {Tr("The upgrade file server did not start: the devices cannot fetch the file!") +
           QStringLiteral("\ncannot listen on UDP 192.168.100.20:69: Address already in use"),
       QStringLiteral("upgrade_server_reason")},
  };
  for (const auto& [text, name] : messages) {
    const auto box =
        MakeMessageBox(&dialog, {MessageIcon::kExclamation, QString(), text}, QMessageBox::Ok);
    ShowForShot(*box, dialog.geometry().center() - box->rect().center());
    Save(context, GrabScreenArea(box->frameGeometry().adjusted(-20, -20, 20, 20)), name);
  }
  dialog.hide();
  page.RefreshPage();

  // The end of a run of the three ticked devices: the first upgraded, the
  // second failed, the third never said.
  UpgradeProgress end = Report(selection, UpgradePhase::kEnded, 130, 130,
                               {kStatusOnline, kStatusUpgradeFail, kStatusUpgrading});
  if (!end.devices.empty()) end.devices.front().succeeded = true;
  TakeSummaryShot(context, UpgradeSummaryText(end), QStringLiteral("upgrade_summary"));

  // The end of a run in waves: the first wave upgraded, a device of the
  // second failed, the third wave not reached.
  WaveUpgradeReport waves;
  waves.devices.reserve(3);
  const WaveDeviceResult results[] = {WaveDeviceResult::kUpgraded, WaveDeviceResult::kFailed,
                                      WaveDeviceResult::kNotReached};
  for (std::size_t i = 0; i < selection.size() && i < std::size(results); ++i) {
    WaveDeviceOutcome outcome;
    outcome.device = selection[i];
    outcome.wave = i;
    outcome.result = results[i];
    waves.devices.push_back(outcome);
  }
  TakeSummaryShot(context, WaveUpgradeSummaryText(waves), QStringLiteral("upgrade_waves_summary"));
}
