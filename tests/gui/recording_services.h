#pragma once
// Page services for tests: the engine and store are the test's; the menu
// lock, the automatic refresh, the paging messages and the opened web
// addresses are recorded instead of reaching a main window or a browser. A
// paging message is also handed to the paging route, when the test set one
// (the page test bed routes it back to its page, as the container does).
//
// User-interface thread only.

#include <QList>
#include <QUrl>
#include <functional>
#include <utility>
#include <vector>

#include "pages/page_services.h"

class CRecordingServices final : public CPageServices {
 public:
  struct PagingMessage {
    int pageId;
    int pageNumber;
    bool operator==(const PagingMessage&) const = default;
  };

  CRecordingServices(CDeviceEngine& engine, CSqlManagement& store)
      : engine_(engine), store_(store) {}

  CDeviceEngine& Engine() override { return engine_; }
  CSqlManagement& Store() override { return store_; }
  void EnableMenuButtons(bool enable) override {
    menuEnabled = enable;
    menuCalls.push_back(enable);
  }
  void SetAutomaticRefresh(bool on) override {
    automaticRefresh = on;
    automaticRefreshCalls.push_back(on);
  }
  void SendPagingMessage(int pageId, int pageNumber) override {
    pagingMessages.push_back({pageId, pageNumber});
    if (pagingRoute) pagingRoute(pageId, pageNumber);
  }
  void OpenUrl(const QUrl& address) override { openedUrls << address; }

  // The state the last calls left, and every call in order.
  bool menuEnabled = true;
  bool automaticRefresh = true;
  std::vector<bool> menuCalls;
  std::vector<bool> automaticRefreshCalls;
  std::vector<PagingMessage> pagingMessages;
  QList<QUrl> openedUrls;
  std::function<void(int pageId, int pageNumber)> pagingRoute;

 private:
  CDeviceEngine& engine_;
  CSqlManagement& store_;
};
