/*
 * Returns a page factory closure that maps each page identifier to its concrete page, handing
 * every page the same app and services; unknown identifiers get null, which the container turns
 * into a title page.
 */
#include "app/page_factory.h"

#include "app/install_help_dlg.h"
#include "pages/bridge/bridge_dlg.h"
#include "pages/links/links_dlg.h"
#include "pages/maintenance/restart_page_dlg.h"
#include "pages/maintenance/upgrade_dlg.h"
#include "pages/management/management_dlg.h"
#include "pages/page_ids.h"
#include "pages/page_services.h"
#include "pages/status/status_dlg.h"
#include "pages/system_tool/system_tool_dlg.h"
#include "style/application_app.h"

CChildDlg::PageFactory DefaultPageFactory(const CApplicationApp& app, CPageServices& services) {
  // Both are captured by reference, so the closure must not be called once the app or the services
  // are destroyed.
  return [&app, &services](int pageId, QWidget* parent) -> QWidget* {
    switch (pageId) {
      case kStatusPage:
        return new CStatusDlg(app, services, parent);
      case kLinksPage:
        return new CLinksDlg(app, services, parent);
      case kRebootPage:
        return new CRebootDlg(app, services, parent);
      case kRestorePage:
        return new CRestoreDlg(app, services, parent);
      case kUpgradePage:
        return new CUpgradeDlg(app, services, parent);
      case kManagementPage:
        return new CManagementDlg(app, services, parent);
      case kBridgePage:
        return new CBridgeDlg(app, services, parent);
      case kSystemToolPage:
        return new CSystemToolDlg(app, services, parent);
      case kInstallHelpPage:
        // The main window shows the container down to its own bottom edge only.
        return new CInstallHelpDlg(
            app, QSize(parent->width(), std::min(parent->height(), kVisiblePageHeight)), parent);
      default:
        return nullptr;
    }
  };
}
