/*
 * Runs the engine's device protocol: a reader thread per receiving socket pulls datagrams from the
 * transport, drops those that are too long or fail the port's acceptance rule, trims the rest to
 * the bytes their handler reads and pushes them onto that socket's bounded queue. A worker per
 * socket drains its queue in batches and hands each record to the announcement, keepalive or reply
 * handler. The handlers update the online list, the pending list, the report window, the store and
 * the answer counts, and answer devices through Send. Send resolves the local adapter address,
 * encodes the datagram and registers any awaited acknowledgement before sending. Two timer threads
 * run the ageing and retransmission passes on the engine clock; Start and Stop serialise on
 * lifecycle_mutex_.
 */
#include "protocol/device_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <unordered_set>

#include "model/device_text.h"
#include "model/record_text.h"
#include "model/text_area.h"
#include "protocol/announcement_handler.h"
#include "protocol/command_answer_handler.h"
#include "protocol/datagram.h"
#include "protocol/host_nics_library.h"
#include "protocol/keepalive_handler.h"
#include "protocol/memory_return.h"
#include "protocol/record_fields.h"
#include "protocol/report_handler.h"
#include "protocol/subnet.h"
#include "protocol/udp_datagram_transport.h"
#include "store/sql_management.h"
#include "util/log.h"

// One per receiving socket: its reader thread pushes and its worker thread takes. The counters are
// written by the reader and read by Counters. received counts every successful Receive, including
// datagrams dropped as oversized or rejected; accepted counts those that passed the rule,
// including any the full queue then dropped.
struct CDeviceEngine::Receiver {
  Receiver(EngineSocket s, uint16_t p, std::size_t capacity)
      : socket(s), port(p), queue(capacity) {}
  EngineSocket socket;
  uint16_t port;  // the protocol port whose acceptance rule applies
  CReceiveQueue queue;
  std::atomic<std::size_t> received{0};
  std::atomic<std::size_t> accepted{0};
};

namespace {

constexpr const char* kLimitedBroadcast = "255.255.255.255";
// A worker's batch buffers above this are freed after use: the keepalives of
// a thousand devices take some 60 KiB.
constexpr std::size_t kKeptBatchBytes = 256 * 1024;

// Gives ProcessDatagram the same acceptance port that ReceiveLoop takes from its Receiver. kSearch
// maps to 0; Handle ignores search datagrams in any case.
uint16_t AcceptancePort(EngineSocket socket) {
  switch (socket) {
    case EngineSocket::kAnnounce:
      return kAnnouncePort;
    case EngineSocket::kKeepalive:
      return kKeepalivePort;
    case EngineSocket::kReply:
      return kReplyPort;
    case EngineSocket::kSearch:
      break;
  }
  return 0;
}

// The bytes of an accepted datagram that its handler reads; the receive
// queue keeps no more, so that a keepalive or a command's answer takes a few
// dozen bytes of it rather than whatever the sender padded it to.
std::size_t BytesRead(EngineSocket socket, std::span<const uint8_t> datagram) {
  switch (socket) {
    case EngineSocket::kAnnounce:
      return kAnnouncementBytesRead;
    case EngineSocket::kKeepalive:
      return kKeepaliveBytesRead;
    case EngineSocket::kReply:
      break;
    case EngineSocket::kSearch:
      return 0;
  }
  // A reply's size depends on the type in its header. A device report keeps the header plus the
  // largest report payload, a site survey page keeps the header plus one page, and any other
  // answer keeps only the header and its result byte. ReceiveLoop takes the minimum with the real
  // length, so a shorter datagram is never extended.
  switch (DecodeHeader(datagram).type) {
    case kMsgDeviceInfo:
      return kDatagramHeaderSize + kReportPayloadMax;
    case kMsgSiteSurvey:
      return kDatagramHeaderSize + kScanPageReadSize;
    default:
      return kDatagramHeaderSize + 1;  // the result byte
  }
}

// Only the first address is checked: an adapter must be marked valid, have at least one address,
// and that first address must not be 0.0.0.0.
bool IsUsableAdapter(const HostNicsInfo& adapter) {
  return adapter.valid == 1 && adapter.address_count > 0 &&
         TerminatedText(adapter.addresses[0].ip) != "0.0.0.0";
}

// "set_name to 00:11:22:33:44:55 (10.77.1.2)"
std::string CommandText(uint16_t type, const std::string& mac, const std::string& ip) {
  return std::string(MessageTypeName(type)) + " to " + mac + " (" + ip + ")";
}

// The text of an online-list area, read as the record's areas are.
std::string EntryText(const TextArea& area) {
  return AreaText(reinterpret_cast<const char*>(area.data()), kTextAreaSize, area[kTextAreaSize]);
}

}  // namespace

// Each null option is replaced by the real implementation. receivers_ is filled in announcement,
// keepalive, reply order, which is the index order of EngineCounters.
CDeviceEngine::CDeviceEngine(CSqlManagement& store, EngineOptions options)
    : store_(store),
      transport_(std::move(options.transport)),
      clock_(std::move(options.clock)),
      adapters_(std::move(options.adapters)),
      ageing_period_(options.ageing_period),
      online_(options.online_capacity),
      report_requests_(options.report_window) {
  if (!transport_) transport_ = std::make_unique<CUdpDatagramTransport>();
  if (!clock_) clock_ = std::make_shared<CSteadyClock>();
  if (!adapters_) adapters_ = std::make_unique<CHostNicsLibrary>();
  receivers_[0] =
      std::make_unique<Receiver>(EngineSocket::kAnnounce, kAnnouncePort, options.queue_capacity);
  receivers_[1] =
      std::make_unique<Receiver>(EngineSocket::kKeepalive, kKeepalivePort, options.queue_capacity);
  receivers_[2] =
      std::make_unique<Receiver>(EngineSocket::kReply, kReplyPort, options.queue_capacity);
}

CDeviceEngine::~CDeviceEngine() { Stop(); }

// Settings are clamped and kept here so that RetryStart reuses them. Example: Start(0, -1) runs
// with an interval of 10 ms and a retransmission maximum of 0.
Status CDeviceEngine::Start(int retransmissionInterval, int retransmissionMax) {
  std::lock_guard lock(lifecycle_mutex_);
  if (started_) return Status::Failure("the device engine was started before");
  retransmission_interval_ = std::max(retransmissionInterval, kMinRetransmissionInterval);
  retransmission_max_ = std::max(retransmissionMax, 0);
  return StartLocked();
}

// ports_in_use_ is non-empty only after an Open that failed on held ports; StartLocked then also
// left started_ false.
Status CDeviceEngine::RetryStart() {
  std::lock_guard lock(lifecycle_mutex_);
  if (started_) return Status::Failure("the device engine was started before");
  if (ports_in_use_.empty()) return Status::Failure("the device engine has not failed to start");
  return StartLocked();
}

std::vector<uint16_t> CDeviceEngine::PortsInUse() const {
  std::lock_guard lock(lifecycle_mutex_);
  return ports_in_use_;
}

Status CDeviceEngine::StartLocked() {
  // started_ is set before Open so that the failure path can decide whether a later start is
  // allowed. An Open failing for any reason other than held ports leaves it true, so neither Start
  // nor RetryStart will try again.
  started_ = true;
  stopping_ = false;
  if (Status opened = transport_->Open(); !opened) {
    ports_in_use_ = transport_->PortsInUse();
    transport_->Close();
    // Nothing was started: once the other program has let go of the ports,
    // the engine may be started again.
    started_ = ports_in_use_.empty();
    return opened;
  }
  ports_in_use_.clear();
  // Set before any thread exists so that StopLocked, called when thread creation fails, does not
  // return early and still joins the threads already made.
  running_ = true;
  try {
    // Readers start before workers. Each thread holds a raw Receiver pointer; receivers_ lives as
    // long as the engine, and every thread is joined in StopLocked, which the destructor reaches
    // through Stop.
    for (auto& receiver : receivers_) {
      threads_.emplace_back([this, r = receiver.get()] { ReceiveLoop(*r); });
    }
    for (auto& receiver : receivers_) {
      threads_.emplace_back([this, r = receiver.get()] { WorkLoop(*r); });
    }
    // SleepFor returns false once request_stop is called in StopLocked, which ends the loop.
    threads_.emplace_back([this](std::stop_token stop) {
      while (clock_->SleepFor(ageing_period_, stop)) RunAgeingPass();
    });
    threads_.emplace_back([this](std::stop_token stop) {
      // The interval is read once, when the thread starts.
      const CEngineClock::Duration period(retransmission_interval_.load());
      while (clock_->SleepFor(period, stop)) RunRetransmissionPass();
    });
  } catch (const std::system_error& error) {
    // The engine stays marked as started, so this failure cannot be followed by another Start.
    StopLocked();
    return Status::Failure(std::string("cannot start the device engine's threads: ") +
                           error.code().message());
  }
  // Runs after the threads so that the adapter address list, which Send resolves local addresses
  // from, is filled as the engine begins to work.
  const std::vector<HostNicsInfo> adapters = RefreshAdapters();
  if (LogEventsWanted()) {
    LogEvent("started with " + std::to_string(adapters.size()) + " usable network adapter" +
             (adapters.size() == 1 ? "" : "s"));
  }
  return {};
}

void CDeviceEngine::Stop() {
  std::lock_guard lock(lifecycle_mutex_);
  StopLocked();
}

// The order matters. stopping_ makes every woken reader return without pushing anything. Shutdown
// wakes the readers blocked in Receive, and stopping the queues ends the workers' TakeAll. The
// transport closes only after all threads have joined. The releases go out before the adapters are
// unloaded and the online list is cleared, because they iterate that list. started_ is left true,
// so the engine cannot be started again.
void CDeviceEngine::StopLocked() {
  if (!running_) return;
  stopping_ = true;
  for (auto& thread : threads_) thread.request_stop();
  transport_->Shutdown();
  for (auto& receiver : receivers_) receiver->queue.Stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
  transport_->Close();
  // The per-device sends use their own sockets, so release still goes out.
  for (const DeviceAddress& device : online_.Addresses()) {
    SendToDevice(device.ip, kMsgRelease, {}, device.mac, false);
  }
  adapters_->Unload();
  online_.Clear();
  pending_.Clear();
  report_requests_.Clear();
  addresses_.Clear();
  for (auto& receiver : receivers_) receiver->queue.Reset();
  running_ = false;
}

bool CDeviceEngine::IsRunning() const { return running_; }

void CDeviceEngine::ReceiveLoop(Receiver& receiver) {
  // One record is reused for every Receive; each call overwrites its datagram and sender.
  QueueRecord record;
  int lastReceiveError = 0;  // logged once until the socket works again
  for (;;) {
    const long received = transport_->Receive(receiver.socket, record.datagram, record.sender);
    // Checked before the result, so the 0 that Receive returns after Shutdown is never treated as
    // a datagram.
    if (stopping_) return;
    if (received < 0) {
      const int error = errno;
      if (error != lastReceiveError) {
        LogWarning("cannot receive on UDP port " + std::to_string(receiver.port) + ": " +
                   ErrnoText(error));
        lastReceiveError = error;
      }
      // A failing socket must not turn this thread into a busy loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // Clearing the remembered error lets a failure that comes back later be logged again.
    lastReceiveError = 0;
    ++receiver.received;
    const auto length = static_cast<std::size_t>(received);
    // Receive reports the full size even when the datagram was cut to fit the buffer, so oversized
    // datagrams are dropped here rather than handled truncated.
    if (length > kMaxDatagramSize) continue;
    const std::span<const uint8_t> datagram(record.datagram.data(), length);
    if (!IsAcceptedDatagram(datagram, receiver.port)) continue;
    ++receiver.accepted;
    receiver.queue.Push(record.sender,
                        datagram.first(std::min(length, BytesRead(receiver.socket, datagram))));
  }
}

void CDeviceEngine::WorkLoop(Receiver& receiver) {
  CDatagramBatch batch;
  // Allocated once on the heap, since a QueueRecord holds a full datagram buffer; CopyTo refills
  // it for each batch entry.
  const auto record = std::make_unique<QueueRecord>();
  while (receiver.queue.TakeAll(batch)) {
    for (std::size_t i = 0; i < batch.Size(); ++i) {
      batch.CopyTo(i, *record);
      // Handlers run on this socket's worker, so announcements, keepalives and replies are handled
      // concurrently on three threads.
      Handle(receiver.socket, *record);
    }
    // A burst (a search of thousands of devices, a flood) leaves its buffers
    // behind; they go back, and the retransmission pass gives the allocator's
    // free pages back once enough work has passed.
    if (batch.CapacityBytes() > kKeptBatchBytes) batch.Release();
    memory_return_.NoteWork(batch.Size());
  }
}

// Applies the same length and acceptance checks as ReceiveLoop. It does not trim to BytesRead,
// leaves the counters untouched and handles the record on the caller's thread.
bool CDeviceEngine::ProcessDatagram(EngineSocket socket, std::span<const uint8_t> datagram,
                                    const sockaddr_in& sender) {
  if (datagram.size() > kMaxDatagramSize) return false;
  if (!IsAcceptedDatagram(datagram, AcceptancePort(socket))) return false;
  auto record = std::make_unique<QueueRecord>();
  record->sender = sender;
  std::copy(datagram.begin(), datagram.end(), record->datagram.begin());
  record->length = datagram.size();
  Handle(socket, *record);
  return true;
}

void CDeviceEngine::Handle(EngineSocket socket, const QueueRecord& record) {
  switch (socket) {
    case EngineSocket::kAnnounce:
      OnAnnouncement(record);
      break;
    case EngineSocket::kKeepalive:
      OnKeepalive(record);
      break;
    case EngineSocket::kReply:
      Dispatch(record);
      break;
    case EngineSocket::kSearch:
      break;
  }
}

// Every answer returned by the handler is acknowledged with discover. A report is requested only
// when the handler asks for one and the report window admits the device.
void CDeviceEngine::OnAnnouncement(const QueueRecord& record) {
  const auto answer = HandleAnnouncement(online_, record);
  if (!answer) return;
  if (answer->request_report && LogEventsWanted()) {
    LogEvent("announced: " + answer->device.mac + " (" + answer->device.ip + ")");
  }
  SendToDevice(answer->device.ip, kMsgDiscover, {}, answer->device.mac, false);
  if (answer->request_report && report_requests_.Want(answer->device, clock_->Now())) {
    AskForReports({answer->device});
  }
}

// Works from the back of the list. A successful send keeps its window slot until Dispatch or the
// retransmission pass calls Done for it. A send that fails frees its slot at once and pulls in
// whoever was waiting. Example: with a window of 1 and B waiting, a failed send to A makes Done(A)
// return [B], and B is sent next.
void CDeviceEngine::AskForReports(std::vector<DeviceAddress> devices) {
  while (!devices.empty()) {
    const DeviceAddress device = std::move(devices.back());
    devices.pop_back();
    if (SendToDevice(device.ip, kMsgDeviceInfo, {}, device.mac, true)) continue;
    for (DeviceAddress& next : report_requests_.Done(device.mac, clock_->Now())) {
      devices.push_back(std::move(next));
    }
  }
}

// Reports requested here bypass the report window, unlike those requested in OnAnnouncement.
void CDeviceEngine::OnKeepalive(const QueueRecord& record) {
  const auto answer = HandleKeepalive(online_, record, clock_->Now());
  if (!answer) return;
  SendToDevice(answer->device.ip, kMsgKeepalive, {}, answer->device.mac, false);
  NoteStoreResult(store_.UpdateKeepalive(answer->device.ip, answer->device.mac, answer->up_time),
                  "the keepalive", answer->device.mac);
  if (answer->request_report) {
    SendToDevice(answer->device.ip, kMsgDeviceInfo, {}, answer->device.mac, true);
  }
}

void CDeviceEngine::Dispatch(const QueueRecord& record) {
  const DatagramHeader header = DecodeHeader(record.datagram);
  std::optional<PendingCommand> acknowledged;
  // Site survey pages and release answers are never matched against the pending list. Every other
  // answer is matched by sender IP, the MAC in its header and its type.
  if (header.type != kMsgSiteSurvey && header.type != kMsgRelease) {
    const std::string mac = HeaderMacText(header);
    acknowledged = pending_.Acknowledge(SenderIpText(record), mac, header.type);
    if (acknowledged) {
      if (LogEventsWanted()) {
        LogEvent("answered: " + CommandText(header.type, mac, acknowledged->ip));
      }
      std::lock_guard lock(counts_mutex_);
      ++acknowledgements_[{mac, header.type}];
    }
  }
  switch (header.type) {
    case kMsgDeviceInfo:
      OnReport(record, acknowledged && acknowledged->keeps_status);
      break;
    case kMsgSiteSurvey:
      OnScanPage(record, header);
      break;
    default:
      OnCommandAnswer(record, header);
      // Asked after the answer's status is stored, so the report keeps it.
      if (acknowledged && AnswerCallsForReport(header.type)) {
        // Sent with keepsStatus, so the report that answers it keeps the status just stored rather
        // than overwriting it with "Online".
        Send(acknowledged->ip, kMsgDeviceInfo, {}, acknowledged->mac, true, true);
      }
      break;
  }
  // The report window slot is released only when a pending report request was acknowledged; the
  // next waiting devices are asked at once.
  if (acknowledged && acknowledged->type == kMsgDeviceInfo) {
    AskForReports(report_requests_.Done(acknowledged->mac, clock_->Now()));
  }
}

void CDeviceEngine::OnCommandAnswer(const QueueRecord& record, const DatagramHeader& header) {
  const std::string mac = HeaderMacText(header);
  switch (header.type) {
    // A set_ip answer moves the online entry to the address it came from. Neither this answer nor
    // an upgrade query answer stores a status.
    case kMsgSetIp:
      online_.ConfirmIpChange(mac, SenderIpText(record));
      return;
    case kMsgUpgradeQuery:
      NoteStoreResult(store_.PromoteUpgradeWait(mac), "the upgrade state", mac);
      return;
    default:
      break;
  }
  const std::span<const uint8_t> payload = PayloadOf(record, header, 1);
  const uint8_t result = payload.empty() ? 0 : payload[0];
  // An answer without its result byte reads as zeros, as any short payload.
  const std::optional<int> status = StatusFromAnswer(header.type, result);
  if (!status) return;
  if (LogEventsWanted()) {
    LogEvent(std::string(MessageTypeName(header.type)) + " of " + mac + ": " + StatusText(*status));
  }
  const Status stored = store_.SetDeviceStatus(mac, *status);
  NoteStoreResult(stored, "the status", mac);
  // A status that means a restart lists the device as awaited to return; any other status only
  // checks that the device is listed.
  const bool listed =
      StatusMeansRestart(*status) ? online_.AwaitReturn(mac, clock_->Now()) : online_.Contains(mac);
  std::lock_guard lock(counts_mutex_);
  // Answers of devices the engine has never known (neither stored nor
  // listed, nor counted before) are not counted: made up by the thousand in
  // a flood, they would grow the counts without end.
  if (stored.IsNotFound() && !listed) {
    // Keys sort by MAC and then by status, so the lower bound at the lowest int is the first key
    // for this MAC. Example: with only ("aa", 3) counted, an answer from "bb" finds end() and is
    // not counted.
    const auto counted = status_answers_.lower_bound({mac, std::numeric_limits<int>::min()});
    if (counted == status_answers_.end() || counted->first.first != mac) return;
  }
  ++status_answers_[{mac, *status}];
}

void CDeviceEngine::OnScanPage(const QueueRecord& record, const DatagramHeader& header) {
  // Only MACs registered by Expect when a site_survey was sent are admitted.
  if (!surveys_.Admit(HeaderMacText(header))) return;
  const ScanPage page = ReadScanPage(PayloadOf(record, header, kScanPageReadSize));
  if (page.last) scan_complete_ = true;
  NoteStoreResult(store_.StoreScanResults(page.bytes.data(), page.bytes.size()), "the site survey",
                  HeaderMacText(header));
}

// reports_stored_ counts only successful upserts, but a return is counted even when the store
// write failed.
void CDeviceEngine::OnReport(const QueueRecord& record, bool keepsStatus) {
  const auto device = HandleReport(online_, record, keepsStatus);
  if (!device) return;
  const auto status = keepsStatus ? CSqlManagement::ReportStatus::kKeepStored
                                  : CSqlManagement::ReportStatus::kOnline;
  const std::string mac = TerminatedText(device->record.mac);
  const Status stored = store_.UpsertDevice(device->record, status);
  NoteStoreResult(stored, "the report", mac);
  if (stored) {
    ++reports_stored_;
    if (LogEventsWanted()) LogEvent("reported: " + mac + " (" + IpText(device->record.ip) + ")");
  }
  if (device->returned) {
    std::lock_guard lock(counts_mutex_);
    ++returns_[TerminatedText(device->record.mac)];
  }
}

bool CDeviceEngine::SendToDevice(const std::string& ip, uint16_t type,
                                 std::span<const uint8_t> payload, const std::string& mac,
                                 bool retransmit) {
  return Send(ip, type, payload, mac, retransmit, false);
}

bool CDeviceEngine::Send(const std::string& ip, uint16_t type, std::span<const uint8_t> payload,
                         const std::string& mac, bool retransmit, bool keepsStatus) {
  // Checked before any encoding or pending entry, so an unreachable device leaves no state behind.
  const std::optional<std::string> local = addresses_.LocalAddressFor(ip);
  if (!local) {
    if (LogEventsWanted()) {
      LogEvent("not sent: " + CommandText(type, mac, ip) + ", in no subnet of this PC");
    }
    return false;
  }
  std::array<uint8_t, kMaxDatagramSize> datagram{};
  // A size of 0 means the payload does not fit the datagram buffer.
  const std::size_t size = EncodeDatagram(payload, mac, type, true, datagram);
  if (size == 0) {
    LogWarning("not sent: " + CommandText(type, mac, ip) + ": its " +
               std::to_string(payload.size()) + " bytes do not fit a datagram");
    return false;
  }
  if (type == kMsgSiteSurvey) {
    // The survey is expected before the request goes out, for the same reason the pending entry is
    // added first.
    scan_complete_ = false;
    surveys_.Expect(mac);
  }
  // The command waits for its answer before it goes out: a device on the
  // segment answers within microseconds, sooner than the send returns.
  std::optional<uint64_t> waiting;
  if (retransmit && !IsNeverRetransmitted(type)) {
    waiting = pending_.Add(
        {retransmission_max_.load(), ip, type, {payload.begin(), payload.end()}, mac, keepsStatus});
  }
  if (Status sent = transport_->SendFromAdapter(*local, std::span(datagram.data(), size)); !sent) {
    // Withdrawing the entry keeps a send that failed from being retried or acknowledged.
    if (waiting) pending_.Withdraw(*waiting);
    send_warning_.Log(sent, "not sent: " + CommandText(type, mac, ip));
    return false;
  }
  send_warning_.Clear();
  // The device's part of every exchange is logged as it answers; these
  // come with each announcement and keepalive.
  if (LogEventsWanted() && type != kMsgDiscover && type != kMsgKeepalive) {
    LogEvent("sent: " + CommandText(type, mac, ip));
  }
  return true;
}

bool CDeviceEngine::SearchDevices() {
  // Refreshing first also merges any new adapter addresses, so a later device send can reach the
  // subnets just found.
  std::vector<std::string> destinations = DirectedBroadcasts(RefreshAdapters());
  if (destinations.empty()) destinations.emplace_back(kLimitedBroadcast);
  std::array<uint8_t, kDatagramHeaderSize> datagram{};
  const std::size_t size = EncodeDatagram({}, "", kMsgDiscover, false, datagram);
  std::string failures;
  for (const std::string& destination : destinations) {
    const Status sent = transport_->SendSearch(destination, std::span(datagram.data(), size));
    if (!sent) {
      // All failures are joined into one warning per search. The warning state is cleared only
      // when every destination got its datagram.
      failures += (failures.empty() ? "" : "; ") + sent.reason();
    } else if (LogEventsWanted()) {
      LogEvent("search sent to " + destination);
    }
  }
  if (failures.empty()) {
    search_warning_.Clear();
    return true;
  }
  search_warning_.Log(Status::Failure(failures), "the search did not go out");
  return false;
}

std::vector<HostNicsInfo> CDeviceEngine::RefreshAdapters() {
  std::vector<HostNicsInfo> adapters = adapters_->Read();
  std::erase_if(adapters, [](const HostNicsInfo& adapter) { return !IsUsableAdapter(adapter); });
  addresses_.Merge(adapters);
  return adapters;
}

void CDeviceEngine::ReleaseAnnounced() {
  // Only entries in the announced state get a release; nothing waits for an acknowledgement.
  for (const DeviceAddress& device : online_.Announced()) {
    SendToDevice(device.ip, kMsgRelease, {}, device.mac, false);
  }
}

void CDeviceEngine::DropAnnounced() {
  online_.DropAnnounced();
  // Report requests still waiting for a slot are dropped along with the devices.
  report_requests_.DropWaiting();
}

void CDeviceEngine::RequestFreshReports() { online_.MarkReportsDue(); }

void CDeviceEngine::PurgeStale() {
  std::vector<std::string> stored;
  // If the stored MACs cannot be read, nothing is deleted.
  if (Status read = store_.GetAllMacs(stored); !read) {
    LogWarning(read, "cannot read the stored devices to remove those no longer online");
    return;
  }
  const std::unordered_set<std::string> online = online_.Macs();
  for (const std::string& mac : stored) {
    if (!online.contains(mac)) NoteStoreResult(store_.DeleteDevice(mac), "the row", mac);
  }
}

// A filter matches as a plain substring of the IP text, the MAC text or the version text.
std::vector<ap_info_stu> CDeviceEngine::CopyAnnounced(const std::string& filter) const {
  std::vector<ap_info_stu> records;
  for (const DeviceEntry& entry : online_.Snapshot()) {
    if (entry.state != EntryState::kAnnounced) continue;
    if (!filter.empty() && entry.ip.find(filter) == std::string::npos &&
        entry.mac.find(filter) == std::string::npos &&
        EntryText(entry.version).find(filter) == std::string::npos) {
      continue;
    }
    ap_info_stu& device = records.emplace_back();
    // The whole record is zeroed first, so every field and text area not set below reads as zero.
    std::memset(&device, 0, sizeof device);
    SetTerminatedText(device.mac, entry.mac);
    device.ap_type = entry.model;
    device.ap_status = kStatusAnnounced;
    SetIpText(device.ip, entry.ip);
    SetAreaText(device.ap_name, device.ap_name_len, EntryText(entry.ap_name));
    SetAreaText(device.version, device.version_len, EntryText(entry.version));
    SetAreaText(device.ssid, device.ssid_len, EntryText(entry.ssid));
    device.up_time = entry.up_time;
    device.work_mode = entry.work_mode;
    device.mode_btn_status = entry.mode_btn_status;
    device.channel = entry.channel;
    device.bridge_transparent = entry.bridge_transparent;
    device.tdmaEn = entry.tdmaEn;
  }
  return records;
}

// Each device that aged out also loses its stored row. The count tells the memory return how many
// entries were freed.
void CDeviceEngine::RunAgeingPass() {
  const std::vector<DeviceAddress> removed = online_.AgeingPass();
  for (const DeviceAddress& device : removed) {
    if (LogEventsWanted()) LogEvent("gone silent: " + device.mac + " (" + device.ip + ")");
    NoteStoreResult(store_.DeleteDevice(device.mac), "the row", device.mac);
  }
  memory_return_.NoteRelease(removed.size(), clock_->Now());
}

void CDeviceEngine::RunRetransmissionPass() {
  std::size_t expired = 0;
  std::vector<std::string> unanswered;  // report requests out of retries
  const CEngineClock::Duration now = clock_->Now();
  // Example: with a 2000 ms interval and now at 10000, lastPass is 8000, so a report request asked
  // at 9000 is not resent in this pass.
  const CEngineClock::Duration lastPass = now - CEngineClock::Duration(retransmission_interval_);
  pending_.Pass(
      [&](const PendingCommand& command) {
        // A paced report request sent since the last pass has had less than
        // an interval for its answer; it loses the retry all the same.
        if (command.type == kMsgDeviceInfo && report_requests_.AskedAfter(command.mac, lastPass)) {
          return;
        }
        if (LogEventsWanted())
          LogEvent("resending: " + CommandText(command.type, command.mac, command.ip));
        SendToDevice(command.ip, command.type, command.payload, command.mac, false);
      },
      [&expired, &unanswered](const PendingCommand& command) {
        ++expired;
        if (LogEventsWanted()) {
          LogEvent("no answer: " + CommandText(command.type, command.mac, command.ip));
        }
        if (command.type == kMsgDeviceInfo) unanswered.push_back(command.mac);
      });
  memory_return_.NoteRelease(expired, now);
  // Sent after the pass, which holds the pending list the sends add to.
  for (const std::string& mac : unanswered) AskForReports(report_requests_.Done(mac, now));
  // Runs last, after this pass's expired commands and the report sends have been noted.
  memory_return_.Settle(now);
}

void CDeviceEngine::NoteStoreResult(const Status& result, std::string_view what,
                                    const std::string& mac) {
  // A missing row leaves the warning state as it is. A success clears it, so the next failure is
  // logged again.
  if (result.IsNotFound()) return;
  if (result.ok()) {
    store_warning_.Clear();
  } else {
    store_warning_.Log(result, "cannot store " + std::string(what) + " of " + mac);
  }
}

void CDeviceEngine::FollowIpChange(const std::string& mac, const std::string& currentIp,
                                   const std::string& newIp) {
  online_.FollowIpChange(mac, currentIp, newIp);
}

bool CDeviceEngine::ScanComplete() const { return scan_complete_; }

// The same resolution Send performs first, so true means Send will not refuse for want of a local
// address.
bool CDeviceEngine::Reaches(const std::string& ip) const {
  return addresses_.LocalAddressFor(ip).has_value();
}

// The count accessors lock counts_mutex_ because the workers update these maps, and they return 0
// for a key never counted.
std::size_t CDeviceEngine::Acknowledgements(const std::string& mac, uint16_t type) const {
  std::lock_guard lock(counts_mutex_);
  const auto found = acknowledgements_.find({mac, type});
  return found == acknowledgements_.end() ? 0 : found->second;
}

std::size_t CDeviceEngine::StatusAnswers(const std::string& mac, int status) const {
  std::lock_guard lock(counts_mutex_);
  const auto found = status_answers_.find({mac, status});
  return found == status_answers_.end() ? 0 : found->second;
}

std::size_t CDeviceEngine::Returns(const std::string& mac) const {
  std::lock_guard lock(counts_mutex_);
  const auto found = returns_.find(mac);
  return found == returns_.end() ? 0 : found->second;
}

std::vector<DeviceEntry> CDeviceEngine::OnlineDevices() const { return online_.Snapshot(); }

std::vector<PendingCommand> CDeviceEngine::PendingCommands() const { return pending_.Snapshot(); }

std::vector<AdapterAddress> CDeviceEngine::AdapterAddresses() const {
  return addresses_.Snapshot();
}

// Each atomic is loaded on its own, so the values are not a single consistent snapshot while the
// engine runs.
EngineCounters CDeviceEngine::Counters() const {
  EngineCounters counters;
  for (std::size_t i = 0; i < receivers_.size(); ++i) {
    counters.received[i] = receivers_[i]->received;
    counters.accepted[i] = receivers_[i]->accepted;
    counters.dropped[i] = receivers_[i]->queue.Dropped();
  }
  counters.reports_stored = reports_stored_;
  return counters;
}
