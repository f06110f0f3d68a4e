/*
 * Forwards page requests to the engine, store, menu and container it was given. Each call to the
 * menu or container checks the pointer first, so calls made before Attach, or after nulls detached
 * them, are dropped.
 */
#include "app/shell_services.h"

#include <QDesktopServices>

#include "app/child_dlg.h"
#include "app/menu_dlg.h"

CShellServices::CShellServices(CDeviceEngine& engine, CSqlManagement& store, UrlOpener openUrl)
    : engine_(engine), store_(store), openUrl_(std::move(openUrl)) {}

void CShellServices::Attach(CMenuDlg* menu, CChildDlg* container) {
  menu_ = menu;
  container_ = container;
}

void CShellServices::EnableMenuButtons(bool enable) {
  if (menu_) menu_->EnableMenuButtons(enable);
}

void CShellServices::SetAutomaticRefresh(bool on) {
  if (container_) container_->SetAutomaticRefresh(on);
}

void CShellServices::SendPagingMessage(int pageId, int pageNumber) {
  if (container_) container_->OnPagingMessage(pageId, pageNumber);
}

void CShellServices::OpenUrl(const QUrl& address) {
  // A given opener takes the address in place of the desktop's default handler.
  if (openUrl_) {
    openUrl_(address);
  } else {
    QDesktopServices::openUrl(address);
  }
}
