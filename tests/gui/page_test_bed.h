#pragma once
// PageTestBed: the program's real pages over the real device engine and
// store, with no network and no privileges. The engine sends through a
// recording fake transport, keeps time on a manual clock and sees one made-up
// adapter, eth0 with 10.77.0.1/16; it is not started, so nothing runs behind
// the test's back: devices speak when the test feeds their datagrams through
// the engine's handlers on the test's thread. The store lives in a temporary
// directory; Setting.ini, the skin and the English language file are the
// project's own resources. Pages get recording page services.
//
//   PageTestBed bed;
//   ap_info_stu device = PageTestBed::MakeDevice(1, 6);
//   device.tdmaEn = 1;
//   bed.AddDevice(device);                       // announced, reported, stored
//   auto page = bed.MakePage<CStatusDlg>();
//   page->Refresh(1);
//   ... tick the row, press a command ...
//   page->WaitForSenders();
//   bed.Sent(kMsgSetTdma)[0].Payload();          // the bytes on the wire
//   bed.Answer(TerminatedText(device.mac), kMsgSetTdma);
//
// One bed per test object; user-interface thread only (page sender threads
// may send meanwhile).

#include <QPointer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "recording_services.h"
#include "style/application_app.h"
#include "tests/protocol/engine_fixture.h"

// The MAC text of PageTestBed::MakeDevice(n).
std::string DeviceMac(int n);
// The MAC texts the datagrams were sent to, in order.
std::vector<std::string> SentMacs(const std::vector<SentDatagram>& sent);

class PageTestBed {
 public:
  static constexpr const char* kAdapterIp = "10.77.0.1";

  PageTestBed();

  // A page of the program as the container builds it, over the bed's
  // services; its paging control's messages come back to it.
  template <typename Page>
  std::unique_ptr<Page> MakePage() {
    auto page = std::make_unique<Page>(app, services, nullptr);
    services.pagingRoute = [target = QPointer<Page>(page.get())](int, int pageNumber) {
      if (target) target->OnPagingMessage(pageNumber);
    };
    return page;
  }

  // Device n (1 to 254) of the given model: MAC 02:00:00:00:00:nn (hex),
  // address 10.77.1.n/16 with gateway 10.77.0.1, name "mast-n", SSID
  // "link-n", version "V2.1.0", operation mode 1, channel 36, both switches
  // off. The test changes what it needs before adding it.
  static ap_info_stu MakeDevice(int n, uint16_t model = 2);

  // The device announces itself and answers the engine's report request
  // with its record: it is reported and stored "Online".
  void AddDevice(const ap_info_stu& device);
  // The device only announces itself: the engine lists it as announced.
  void AnnounceDevice(const ap_info_stu& device);

  // The datagrams the engine sent since the last ClearSent, in order; those
  // of one message type.
  std::vector<SentDatagram> Sent() const { return fixture_.transport->Sent(); }
  std::vector<SentDatagram> Sent(uint16_t type) const {
    return fixture_.transport->SentOfType(type);
  }
  void ClearSent() { fixture_.transport->ClearSent(); }

  // The device answers a command as devices do: a datagram of the command's
  // type from its current address whose payload is the result byte. False
  // when the engine does not list the device.
  bool Answer(const std::string& mac, uint16_t type, uint8_t result = 0);
  // Any datagram from a device, to one of the engine's sockets.
  bool Feed(EngineSocket socket, const std::vector<uint8_t>& datagram, const std::string& fromIp) {
    return fixture_.Feed(socket, datagram, fromIp);
  }

  // Moves the engine's clock on: workers that wait on it (a pause between
  // two sends, say) wake once it passes their deadline.
  void AdvanceClock(std::chrono::milliseconds by) { fixture_.clock->Advance(by); }
  // Waits until `count` threads sleep on the engine's clock towards a time
  // still ahead (a worker has done what was due and waits again); false
  // after 5 s.
  bool WaitForSleepers(std::size_t count = 1) { return fixture_.clock->WaitForSleepers(count); }

  CDeviceEngine& Engine() { return *fixture_.engine; }
  CSqlManagement& Store() { return fixture_.store; }
  // The adapters the engine reads; the test may change them.
  CFakeAdapterSource& Adapters() { return *fixture_.adapterSource; }
  // The engine's transport, whose opening the test may make fail.
  CFakeTransport& Transport() { return *fixture_.transport; }

 private:
  // Built before the services, which hold its engine and store.
  EngineFixture fixture_;

 public:
  CApplicationApp app;
  CRecordingServices services;
};
