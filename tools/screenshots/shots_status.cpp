// The Status page narrowed by a search text (its count says "n of m", the
// header box follows the page's ticks), the multi-device IP form asking
// about a range too short for the devices ticked, and the form for one device
// refusing an address another device holds.

#include <QMessageBox>

#include "app/application_dlg.h"
#include "app/child_dlg.h"
#include "app/menu_dlg.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/message_box.h"
#include "controls/t_edit.h"
#include "controls/t_ip_address_ctrl.h"
#include "forms/ip_settings/ip_set_multi_dlg.h"
#include "pages/page_ids.h"
#include "pages/status/status_dlg.h"
#include "rules/checks/address_rules.h"
#include "rules/checks/short_range.h"
#include "style/application_app.h"
#include "tools/screenshots/shot_support.h"

void TakeStatusShots(const ShotContext& context) {
  CApplicationDlg& window = context.window;
  window.Menu()->Select(kStatusPage);
  auto* page = qobject_cast<CStatusDlg*>(window.Container()->Page(kStatusPage));
  if (!page) {
    CountFailure();
    return;
  }
  page->SearchEdit()->setText(QStringLiteral("192.168"));
  page->Grid()->ClickCell(0, 0);
  Save(context, GrabScreenArea(window.frameGeometry()), QStringLiteral("status_filtered"));
  page->Grid()->ClickCell(0, 0);
  page->SearchEdit()->clear();

  IpBlock initial{};
  initial.ip = ParseIpText("10.77.4.1");
  initial.mask = ParseIpText("255.255.0.0");
  initial.gateway = ParseIpText("10.77.0.1");
  CIpsetMutilDlg form(context.app, 3, initial, {}, {}, &window);
  form.LastAddress()->SetText(QStringLiteral("10.77.4.2"));
  ShowForShot(form, window.geometry().center() - form.rect().center());
  const auto shortRange = FindShortRange(ParseIpText("10.77.4.1"), ParseIpText("10.77.4.2"), 3);
  const auto box = MakeMessageBox(&form,
                                  {MessageIcon::kQuestion, QStringLiteral(APP_PROGRAM_NAME),
                                   QString::fromStdString(ShortRangeQuestion(*shortRange))},
                                  QMessageBox::Ok | QMessageBox::Cancel);
  box->adjustSize();
  ShowForShot(*box, form.geometry().center() - box->rect().center());
  Save(context,
       GrabScreenArea(form.frameGeometry().united(box->frameGeometry()).adjusted(-20, -20, 20, 20)),
       QStringLiteral("status_short_range_question"));
  box->hide();
  form.hide();

  // One device, and an address another device holds: refused.
  CIpsetMutilDlg single(context.app, 1, initial, {}, {}, &window, [] {
    AddressesInUse inUse;
    inUse.held.insert(AddressNumber(ParseIpText("10.77.4.1")));
    return inUse;
  });
  ShowForShot(single, window.geometry().center() - single.rect().center());
  ShootModal(
      context, QStringLiteral("status_address_in_use"), [&] { single.OnSave(); }, &single);
}
