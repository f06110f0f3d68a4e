#pragma once
// CPageServices: everything a page or form reaches outside itself. The device
// engine it sends through and the store it reads, the main window's menu lock,
// the page container's automatic refresh and paging route, and the desktop's
// browser. The program gives its pages the main window's implementation
// (CShellServices); tests give them one that records what the pages asked.
//
// The services outlive every page built with them. User-interface thread
// only; the engine they return may be handed on to sender threads.

class CDeviceEngine;
class CSqlManagement;
class QUrl;

class CPageServices {
 public:
  virtual ~CPageServices() = default;

  virtual CDeviceEngine& Engine() = 0;
  virtual CSqlManagement& Store() = 0;

  // Enables or disables the nine menu buttons at once, so the page shown
  // cannot be left while it works.
  virtual void EnableMenuButtons(bool enable) = 0;
  // Switches the container's 30-second refresh of the page shown on or off.
  virtual void SetAutomaticRefresh(bool on) = 0;
  // A paging control's choice: the container hands the page number to the
  // paging handler of the page `pageId`.
  virtual void SendPagingMessage(int pageId, int pageNumber) = 0;
  // Opens a web address in the desktop's browser.
  virtual void OpenUrl(const QUrl& address) = 0;
};
