#pragma once
// CDeviceEngine: the one object that talks to the devices. It owns the four
// sockets (through its datagram transport), three receive threads with their
// bounded queues and workers, the ageing and retransmission threads, the
// online list of devices, the pending list of commands waiting for their
// acknowledgement, and the local adapter addresses. Results reach the rest of
// the program only through the device store, which the workers update.
//
// Failures the engine goes on after (a store write, a send, a search that
// could not go out) are logged as warnings with their reason; its work (searches, devices
// found and lost, commands sent, answered, resent and given up) is logged as
// events (util/log.h). A failure that repeats (a store, a send or a search
// failing for the same reason) is logged once until that work succeeds again.
//
// Ownership: the engine keeps a reference to the store its creator gives it
// (the store must outlive the engine) and owns its transport, clock and
// adapter source. Its creator (the program's start-up, devicectl's session)
// builds it over its store with the real sockets, the steady clock and
// libHostNics.so from the program's directory.
//
// Threads: every public member may be called from any thread once the engine
// is built. Start and Stop are serialised with each other; the engine is
// started once (a stopped engine has released its adapter library), or again
// after a start that found its ports held by another program. The destructor
// stops a running engine.
//
// Simulator and end-to-end tests build their own engine:
//   CSqlManagement store(dir / "data.db");
//   CDeviceEngine engine(store);          // real sockets, HOSTNICS_INCLUDE=veth0
//   engine.Start(2000, 3);
//   engine.ReleaseAnnounced(); engine.DropAnnounced(); engine.PurgeStale();
//   engine.RequestFreshReports(); engine.SearchDevices();  // then poll the store
//   engine.Stop();                        // sends release to every online device
// Unit tests pass EngineOptions with a fake transport, a manual clock and a
// made-up adapter source, or feed datagrams through ProcessDatagram.

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/ap_info_stu.h"
#include "model/host_nics_info.h"
#include "protocol/adapter_address_list.h"
#include "protocol/adapter_source.h"
#include "protocol/awaited_surveys.h"
#include "protocol/datagram.h"
#include "protocol/datagram_transport.h"
#include "protocol/device_entry.h"
#include "protocol/engine_clock.h"
#include "protocol/memory_return.h"
#include "protocol/online_list.h"
#include "protocol/pending_list.h"
#include "protocol/receive_queue.h"
#include "protocol/report_requests.h"
#include "util/log.h"
#include "util/status.h"

class CSqlManagement;

inline constexpr int kDefaultRetransmissionInterval = 2000;  // milliseconds
inline constexpr int kDefaultRetransmissionMax = 3;
// Shorter intervals from Setting.ini are raised to this, so a zero never
// makes the retransmission thread spin.
inline constexpr int kMinRetransmissionInterval = 10;

struct EngineOptions {
  std::unique_ptr<CDatagramTransport> transport;  // null: CUdpDatagramTransport
  std::shared_ptr<CEngineClock> clock;            // null: CSteadyClock
  std::unique_ptr<CAdapterSource> adapters;       // null: CHostNicsLibrary
  CEngineClock::Duration ageing_period{10000};
  std::size_t queue_capacity = kDefaultQueueCapacity;    // records per receive queue
  std::size_t online_capacity = kDefaultOnlineCapacity;  // devices in the online list
  std::size_t report_window = kDefaultReportWindow;      // report requests out at once
};

// Per receiving socket (announcement, keepalive, reply, in that order).
struct EngineCounters {
  std::array<std::size_t, 3> received{};  // datagrams read from the socket
  std::array<std::size_t, 3> accepted{};  // passed the acceptance rules
  std::array<std::size_t, 3> dropped{};   // accepted but the queue was full
  std::size_t reports_stored = 0;
};

class CDeviceEngine {
 public:
  explicit CDeviceEngine(CSqlManagement& store, EngineOptions options = {});
  ~CDeviceEngine();
  CDeviceEngine(const CDeviceEngine&) = delete;
  CDeviceEngine& operator=(const CDeviceEngine&) = delete;

  // Opens the sockets, starts the receive threads (9785, 9787, 9788), their
  // workers, the ageing and the retransmission thread, then reads the
  // adapters. A failure, with everything started so far stopped again, says
  // which socket or thread could not be made and why, or that the engine
  // was started before.
  Status Start(int retransmissionInterval = kDefaultRetransmissionInterval,
               int retransmissionMax = kDefaultRetransmissionMax);
  // After a Start that failed because another program held device ports:
  // the ports it found held (empty otherwise, and once a start succeeded).
  std::vector<uint16_t> PortsInUse() const;
  // Starts again, with the settings of that Start, after it failed because
  // another program held device ports; a failure otherwise or when it fails
  // again.
  Status RetryStart();
  // Wakes and joins every thread, closes the sockets, sends release to every
  // device of the online list, unloads the adapter library and empties the
  // lists. Returns promptly; safe to call more than once.
  void Stop();
  bool IsRunning() const;

  // Sends one message to one device: to the devices' multicast group from the
  // first local address whose subnet holds `ip`, with `mac` in the header.
  // False (nothing sent, nothing pending) when no local address holds the
  // device, the payload exceeds 1456 bytes or the send fails (logged with
  // its reason). With
  // `retransmit`, types other than discover, site_survey, keepalive and
  // release wait in the pending list for their acknowledgement.
  bool SendToDevice(const std::string& ip, uint16_t type, std::span<const uint8_t> payload,
                    const std::string& mac, bool retransmit);
  // Sends discover to the directed broadcast address of every local subnet,
  // or to 255.255.255.255 when there is none. True when every send went out;
  // one that did not is logged with its reason, once while the searches keep
  // failing for it.
  bool SearchDevices();
  // Reads the adapters from the library, keeps those with a usable first
  // address, merges their addresses into the adapter address list and
  // returns them (with `next` null).
  std::vector<HostNicsInfo> RefreshAdapters();

  // Online-list operations of the Status page.
  void ReleaseAnnounced();  // release to every announced device
  void DropAnnounced();     // forgets every announced device
  void PurgeStale();        // deletes the stored rows of devices not online
  // Every reported device's next announcement asks for its full report, so
  // the search that follows reads each answering device afresh and stores it
  // "Online", whatever status a command's answer had left.
  void RequestFreshReports();
  // Records (ap_status 10) of the announced devices whose IP text, MAC text
  // or version contains `filter` (every one when it is empty).
  std::vector<ap_info_stu> CopyAnnounced(const std::string& filter = {}) const;

  // Called just before every set_ip: the device's reported entry at
  // `currentIp` follows it to `newIp` once the device answers from there.
  void FollowIpChange(const std::string& mac, const std::string& currentIp,
                      const std::string& newIp);
  // Set when the last page of a site survey arrived; cleared when a
  // site_survey request is sent.
  bool ScanComplete() const;
  // The engine's time source; workflows that send through the engine wait on
  // it, so tests run their seconds on a manual clock.
  CEngineClock& Clock() const { return *clock_; }
  // True when some local address's subnet holds `ip`, so a send can go out.
  bool Reaches(const std::string& ip) const;
  // How many commands of `type` to `mac` an answer has acknowledged so far
  // (answers that found no pending command do not count).
  std::size_t Acknowledgements(const std::string& mac, uint16_t type) const;
  // How many answers of `mac` have stored `status` so far ("Restarting",
  // "Upgrade success", ...), whether or not a command waited for them; of a
  // device neither stored nor online nor counted before, none count.
  std::size_t StatusAnswers(const std::string& mac, int status) const;
  // How many times `mac` has come back so far: after it answered that it
  // restarts, or a keepalive showed that it did, it was seen again (its
  // announcement, or a keepalive once up again) and its fresh report stored
  // it "Online". A device that said it restarts but did not, and keeps its
  // keepalives going, counts once kReturnGrace has passed.
  std::size_t Returns(const std::string& mac) const;

  // Views for tests, tools and benchmarks (copies).
  std::vector<DeviceEntry> OnlineDevices() const;
  std::vector<PendingCommand> PendingCommands() const;
  std::vector<AdapterAddress> AdapterAddresses() const;
  EngineCounters Counters() const;

  // Applies the acceptance rules of `socket` to one datagram and, when it is
  // accepted, runs its handler on the calling thread as the socket's worker
  // would. For fuzzers and tests; the engine need not be started.
  bool ProcessDatagram(EngineSocket socket, std::span<const uint8_t> datagram,
                       const sockaddr_in& sender);
  // One pass of the ageing (normally every 10 s) or retransmission thread.
  void RunAgeingPass();
  void RunRetransmissionPass();

 private:
  struct Receiver;

  void ReceiveLoop(Receiver& receiver);
  void WorkLoop(Receiver& receiver);
  void Handle(EngineSocket socket, const QueueRecord& record);
  void OnAnnouncement(const QueueRecord& record);
  void OnKeepalive(const QueueRecord& record);
  void Dispatch(const QueueRecord& record);
  // `keepsStatus`: the report answers a request made after a command's
  // acknowledgement, and the stored status that answer set stays.
  void OnReport(const QueueRecord& record, bool keepsStatus);
  void OnCommandAnswer(const QueueRecord& record, const DatagramHeader& header);
  void OnScanPage(const QueueRecord& record, const DatagramHeader& header);
  Status StartLocked();
  void StopLocked();
  // Logs a failed store operation on `mac` with its reason. A row that is
  // not there (the device is not stored yet, or no longer) is no failure.
  void NoteStoreResult(const Status& result, std::string_view what, const std::string& mac);
  bool Send(const std::string& ip, uint16_t type, std::span<const uint8_t> payload,
            const std::string& mac, bool retransmit, bool keepsStatus);
  // Asks the devices for their reports; each request that cannot go out
  // gives its place to the next device waiting.
  void AskForReports(std::vector<DeviceAddress> devices);

  CSqlManagement& store_;
  std::unique_ptr<CDatagramTransport> transport_;
  std::shared_ptr<CEngineClock> clock_;
  std::unique_ptr<CAdapterSource> adapters_;
  CEngineClock::Duration ageing_period_;

  COnlineList online_;
  CPendingList pending_;
  CReportRequests report_requests_;
  CMemoryReturn memory_return_;
  CAwaitedSurveys surveys_;
  CAdapterAddressList addresses_;
  std::array<std::unique_ptr<Receiver>, 3> receivers_;
  std::atomic<std::size_t> reports_stored_{0};
  std::atomic<bool> scan_complete_{false};
  CRepeatedWarning store_warning_;
  CRepeatedWarning search_warning_;
  CRepeatedWarning send_warning_;

  mutable std::mutex counts_mutex_;
  std::map<std::pair<std::string, uint16_t>, std::size_t> acknowledgements_;
  std::map<std::pair<std::string, int>, std::size_t> status_answers_;
  std::map<std::string, std::size_t> returns_;

  std::atomic<int> retransmission_interval_{kDefaultRetransmissionInterval};
  std::atomic<int> retransmission_max_{kDefaultRetransmissionMax};

  mutable std::mutex lifecycle_mutex_;
  bool started_ = false;
  std::vector<uint16_t> ports_in_use_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::vector<std::jthread> threads_;
};
