/*
 * Builds the nine pages through the factory, falling back to a page that shows only its title, and
 * keeps them in a fixed slot table that maps page identifiers to widgets. Only the current page is
 * visible. ShowPage switches it and restarts a single-shot timer so the new page refreshes shortly
 * after. A repeating timer refreshes the current page while automatic refresh is on and the page
 * accepts it. OnProgramStarted, OnPagingMessage and the timers reach pages through dynamic_cast to
 * CContainerPage, so title pages and other plain widgets are skipped.
 */
#include "app/child_dlg.h"

#include "pages/container_page.h"
#include "pages/page_ids.h"
#include "pages/title_page.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

// The result is a key that the constructor passes through TrKey; any identifier not listed gives
// an empty string.
const char* PageTitle(int pageId) {
  switch (pageId) {
    case kStatusPage:
      return TextKey("Device status");
    case kLinksPage:
      return TextKey("Device links");
    case kManagementPage:
      return TextKey("Device management");
    case kBridgePage:
      return TextKey("Device bridge");
    case kRebootPage:
      return TextKey("Device reboot");
    case kUpgradePage:
      return TextKey("Device upgrade");
    case kRestorePage:
      return TextKey("Device restore");
    case kInstallHelpPage:
      return TextKey("Install Help");
    case kSystemToolPage:
      return TextKey("System tool");
    default:
      return "";
  }
}

CChildDlg::CChildDlg(const CApplicationApp& app, const PageFactory& factory, QWidget* parent)
    : CTDialog(parent), current_(kStatusPage) {
  setObjectName(QStringLiteral("CChildDlg"));
  setFixedSize(915, 605);
  TranslateWindow(this);
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app.style.ChildBkColor));

  // Slot order decides the order in which OnProgramStarted visits pages; creation order is
  // separate, with the system tool page built first.
  constexpr int kSlotOrder[kPageCount] = {kStatusPage,  kLinksPage,       kManagementPage,
                                          kBridgePage,  kRebootPage,      kRestorePage,
                                          kUpgradePage, kInstallHelpPage, kSystemToolPage};
  constexpr int kCreationOrder[kPageCount] = {kSystemToolPage, kStatusPage,  kLinksPage,
                                              kManagementPage, kBridgePage,  kRebootPage,
                                              kRestorePage,    kUpgradePage, kInstallHelpPage};
  // Each slot starts with its identifier and no widget; every identifier in the creation order
  // also appears in the slot order, so every slot is filled before the visibility loop below
  // dereferences it.
  for (int i = 0; i < kPageCount; ++i) slots_[i] = {kSlotOrder[i], nullptr};
  for (int id : kCreationOrder) {
    // An empty factory, or one that returns null for this identifier, gets a title page sized to
    // the whole container.
    QWidget* page = factory ? factory(id, this) : nullptr;
    if (!page) {
      page = new CTitlePage(app, TrKey(PageTitle(id)), this);
      page->resize(size());
    }
    // Reparenting, clearing the window flags and moving to the origin make every page a plain
    // child laid over the same area, so visibility alone decides which one shows.
    page->setParent(this);
    page->setWindowFlags(Qt::Widget);
    page->move(0, 0);
    for (Slot& slot : slots_) {
      if (slot.id == id) slot.widget = page;
    }
  }
  // current_ starts at the status page, so only it is visible at first.
  for (const Slot& slot : slots_) slot.widget->setVisible(slot.id == current_);

  // The single-shot timer fires 100 ms after construction and after each ShowPage; the periodic
  // one runs every 30 s for the container's whole life.
  showTimer_.setSingleShot(true);
  showTimer_.setInterval(kShowDelayMs);
  connect(&showTimer_, &QTimer::timeout, this, [this] { OnTimer(kShowTimer); });
  periodicTimer_.setInterval(kPeriodicMs);
  connect(&periodicTimer_, &QTimer::timeout, this, [this] { OnTimer(kPeriodicTimer); });
  showTimer_.start();
  periodicTimer_.start();
}

QWidget* CChildDlg::Page(int pageId) const {
  for (const Slot& slot : slots_) {
    if (slot.id == pageId) return slot.widget;
  }
  return nullptr;
}

CContainerPage* CChildDlg::PageInterface(int pageId) const {
  return dynamic_cast<CContainerPage*>(Page(pageId));
}

void CChildDlg::ShowPage(int pageId) {
  // An identifier without a slot changes nothing: the current page and the timers stay as they
  // were.
  if (!Page(pageId)) return;
  current_ = pageId;
  for (const Slot& slot : slots_) slot.widget->setVisible(slot.id == pageId);
  // Restarting a pending timer means quick successive switches refresh only the last page shown.
  showTimer_.start();
}

void CChildDlg::OnProgramStarted() {
  for (const Slot& slot : slots_) {
    if (CContainerPage* page = PageInterface(slot.id)) page->OnProgramStarted();
  }
}

void CChildDlg::OnTimer(int timerId) {
  // The page is looked up when the timer fires, so the refresh goes to whichever page is shown at
  // that moment.
  CContainerPage* page = PageInterface(current_);
  if (timerId == kShowTimer) {
    // Stopping it also cancels a pending refresh when OnTimer is called directly, so the page is
    // not refreshed twice.
    showTimer_.stop();
    if (page) page->RefreshPage();
  } else if (timerId == kPeriodicTimer) {
    if (page && automaticRefresh_ && page->RefreshesPeriodically()) page->RefreshPage();
  }
}

bool CChildDlg::IsTimerRunning(int timerId) const {
  if (timerId == kShowTimer) return showTimer_.isActive();
  if (timerId == kPeriodicTimer) return periodicTimer_.isActive();
  return false;
}

void CChildDlg::OnPagingMessage(int pageId, int pageNumber) {
  // The range test relies on the numeric order of the page identifiers, so only identifiers from
  // kStatusPage to kRestorePage inclusive are passed on.
  if (pageId < kStatusPage || pageId > kRestorePage) return;
  if (CContainerPage* page = PageInterface(pageId)) page->OnPagingMessage(pageNumber);
}
