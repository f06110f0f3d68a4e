#pragma once
// CShellServices: the page services of the running program. The engine and
// store are the ones start-up made; the menu lock, the automatic refresh and
// the paging route go to the main window's menu and page container once the
// window has attached them, and do nothing before that or after it detached
// them. Web addresses open in the desktop's browser unless an opener is given.
//
// Owns nothing it points to. User-interface thread only.

#include <QUrl>
#include <functional>

#include "pages/page_services.h"

class CChildDlg;
class CMenuDlg;

class CShellServices final : public CPageServices {
 public:
  using UrlOpener = std::function<void(const QUrl&)>;

  CShellServices(CDeviceEngine& engine, CSqlManagement& store, UrlOpener openUrl = {});

  // The main window's menu and container; nulls detach them.
  void Attach(CMenuDlg* menu, CChildDlg* container);

  CDeviceEngine& Engine() override { return engine_; }
  CSqlManagement& Store() override { return store_; }
  void EnableMenuButtons(bool enable) override;
  void SetAutomaticRefresh(bool on) override;
  void SendPagingMessage(int pageId, int pageNumber) override;
  void OpenUrl(const QUrl& address) override;

 private:
  CDeviceEngine& engine_;
  CSqlManagement& store_;
  UrlOpener openUrl_;
  CMenuDlg* menu_ = nullptr;
  CChildDlg* container_ = nullptr;
};
