#pragma once
// What the page container asks of a page: a refresh when the page is shown
// and on the container's periodic timer (unless the page declines it), and
// the page number chosen in the page's paging control, and the start of the
// program. Pages without a list do nothing.
//
// User-interface thread only.

class CContainerPage {
 public:
  virtual ~CContainerPage() = default;
  virtual void RefreshPage() {}
  virtual void OnPagingMessage(int /*pageNumber*/) {}
  // False for a page whose rows show a command's progress, which a periodic
  // refresh would overwrite.
  virtual bool RefreshesPeriodically() const { return true; }
  // The main window has come on screen for the first time.
  virtual void OnProgramStarted() {}
};
