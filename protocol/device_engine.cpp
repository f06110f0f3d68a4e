/*
 * Runs the device protocol over three receiving sockets, for announcements, keepalives and command
 * replies. Each socket has a receive thread that filters datagrams into its queue and a work
 * thread that handles them in batches; timed ageing and retransmission threads run beside them.
 * Handlers update the online list, store device records and statuses, and answer devices through
 * Send. Send picks a local adapter that reaches the device and records each retransmitted command
 * as pending until a reply acknowledges it. Stop joins every thread, releases the online devices
 * and clears all lists; per-device counts of acknowledgements, status answers and returns are kept
 * under counts_mutex_.
 */
#include "protocol/device_engine.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <unordered_set>

#include "protocol/announcement_handler.h"
#include "protocol/command_answer_handler.h"
#include "protocol/datagram.h"
#include "protocol/host_nics_library.h"
#include "protocol/keepalive_handler.h"
#include "protocol/record_fields.h"
#include "protocol/report_handler.h"
#include "protocol/subnet.h"
#include "protocol/text_area.h"
#include "protocol/udp_datagram_transport.h"
#include "store/device_text.h"
#include "store/record_text.h"
#include "store/sql_management.h"

// There is one receiver per receiving socket. Its counters are atomic because Counters reads them
// from other threads while the receive thread adds to them.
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

// The search socket has no protocol port of its own here, and Handle ignores its datagrams.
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

bool IsUsableAdapter(const HostNicsInfo& adapter) {
  // An adapter is used only when it is flagged valid, has at least one address, and its first
  // address is not 0.0.0.0.
  return adapter.valid == 1 && adapter.address_count > 0 &&
         TerminatedText(adapter.addresses[0].ip) != "0.0.0.0";
}

// The text of an online-list area, read as the record's areas are.
std::string EntryText(const TextArea& area) {
  // The area's length byte is stored just after its kTextAreaSize bytes of text.
  return AreaText(reinterpret_cast<const char*>(area.data()), kTextAreaSize, area[kTextAreaSize]);
}

}  // namespace

CDeviceEngine& CDeviceEngine::Instance() {
  // The store is built first, so it is destroyed after the engine.
  static CDeviceEngine engine(CSqlManagement::Instance());
  return engine;
}

CDeviceEngine::CDeviceEngine(CSqlManagement& store, EngineOptions options)
    : store_(store),
      transport_(std::move(options.transport)),
      clock_(std::move(options.clock)),
      adapters_(std::move(options.adapters)),
      ageing_period_(options.ageing_period),
      online_(options.online_capacity) {
  // Parts missing from the options fall back to the UDP transport, the steady clock and the host
  // adapter library.
  if (!transport_) transport_ = std::make_unique<CUdpDatagramTransport>();
  if (!clock_) clock_ = std::make_shared<CSteadyClock>();
  if (!adapters_) adapters_ = std::make_unique<CHostNicsLibrary>();
  // The index order (announce, keepalive, reply) is also the order of the counters that Counters
  // returns.
  receivers_[0] =
      std::make_unique<Receiver>(EngineSocket::kAnnounce, kAnnouncePort, options.queue_capacity);
  receivers_[1] =
      std::make_unique<Receiver>(EngineSocket::kKeepalive, kKeepalivePort, options.queue_capacity);
  receivers_[2] =
      std::make_unique<Receiver>(EngineSocket::kReply, kReplyPort, options.queue_capacity);
}

CDeviceEngine::~CDeviceEngine() { Stop(); }

bool CDeviceEngine::Start(int retransmissionInterval, int retransmissionMax) {
  std::lock_guard lock(lifecycle_mutex_);
  if (started_) return false;
  // For example, Start(0, -5) uses kMinRetransmissionInterval and a retransmission maximum of 0.
  retransmission_interval_ = std::max(retransmissionInterval, kMinRetransmissionInterval);
  retransmission_max_ = std::max(retransmissionMax, 0);
  return StartLocked();
}

bool CDeviceEngine::RetryStart() {
  std::lock_guard lock(lifecycle_mutex_);
  // A retry is allowed only after an open that failed because some ports were reported in use.
  if (started_ || ports_in_use_.empty()) return false;
  return StartLocked();
}

std::vector<uint16_t> CDeviceEngine::PortsInUse() const {
  std::lock_guard lock(lifecycle_mutex_);
  return ports_in_use_;
}

bool CDeviceEngine::StartLocked() {
  started_ = true;
  stopping_ = false;
  if (!transport_->Open()) {
    ports_in_use_ = transport_->PortsInUse();
    transport_->Close();
    // Nothing was started: once the other program has let go of the ports,
    // the engine may be started again.
    started_ = ports_in_use_.empty();
    return false;
  }
  ports_in_use_.clear();
  running_ = true;
  try {
    // The receive and work loops take no stop token. They end through stopping_, the transport
    // shutdown and the queue stop in StopLocked.
    for (auto& receiver : receivers_) {
      threads_.emplace_back([this, r = receiver.get()] { ReceiveLoop(*r); });
    }
    for (auto& receiver : receivers_) {
      threads_.emplace_back([this, r = receiver.get()] { WorkLoop(*r); });
    }
    threads_.emplace_back([this](std::stop_token stop) {
      while (clock_->SleepFor(ageing_period_, stop)) RunAgeingPass();
    });
    threads_.emplace_back([this](std::stop_token stop) {
      // The interval is read once when the thread starts, so it holds until the engine is started
      // again.
      const CEngineClock::Duration period(retransmission_interval_.load());
      while (clock_->SleepFor(period, stop)) RunRetransmissionPass();
    });
  } catch (const std::system_error&) {
    // A thread that cannot be created makes the engine stop the threads that are already running.
    StopLocked();
    return false;
  }
  // Adapters are read last, so once Start returns true, sends can find a local address.
  RefreshAdapters();
  return true;
}

void CDeviceEngine::Stop() {
  std::lock_guard lock(lifecycle_mutex_);
  StopLocked();
}

void CDeviceEngine::StopLocked() {
  if (!running_) return;
  // The order matters so that every join returns: stopping_ makes each receive loop return on its
  // next wake, Shutdown wakes the blocked receives, and stopping the queues ends the work loops.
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
    // Releases go out before addresses_ is cleared, because Send needs a local address. With
    // retransmit false, they add no pending command.
    SendToDevice(device.ip, kMsgRelease, {}, device.mac, false);
  }
  adapters_->Unload();
  online_.Clear();
  pending_.Clear();
  addresses_.Clear();
  // The queues stopped above are reset so the next start can use them.
  for (auto& receiver : receivers_) receiver->queue.Reset();
  running_ = false;
}

bool CDeviceEngine::IsRunning() const { return running_; }

void CDeviceEngine::ReceiveLoop(Receiver& receiver) {
  QueueRecord record;
  for (;;) {
    const long received = transport_->Receive(receiver.socket, record.datagram, record.sender);
    // This is checked after every return from Receive, so the wake caused by Shutdown ends the
    // loop without handling whatever was received.
    if (stopping_) return;
    if (received < 0) {
      // A failing socket must not turn this thread into a busy loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    ++receiver.received;
    const auto length = static_cast<std::size_t>(received);
    // Oversized datagrams count as received but not as accepted.
    if (length > kMaxDatagramSize) continue;
    // The buffer past the datagram is zeroed, so a decoder that reads beyond a short payload sees
    // zeros rather than the previous datagram.
    std::fill(record.datagram.begin() + static_cast<std::ptrdiff_t>(length), record.datagram.end(),
              uint8_t{0});
    record.length = length;
    if (!IsAcceptedDatagram(std::span(record.datagram.data(), length), receiver.port)) continue;
    ++receiver.accepted;
    receiver.queue.Push(record);
  }
}

void CDeviceEngine::WorkLoop(Receiver& receiver) {
  std::deque<QueueRecord> batch;
  // TakeAll returns false once the queue is stopped. Each batch is handled in arrival order.
  while (receiver.queue.TakeAll(batch)) {
    for (const QueueRecord& record : batch) Handle(receiver.socket, record);
  }
}

bool CDeviceEngine::ProcessDatagram(EngineSocket socket, std::span<const uint8_t> datagram,
                                    const sockaddr_in& sender) {
  // Applies the receive path's size and acceptance checks, then handles the datagram on the
  // calling thread, bypassing the queue and the counters.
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

void CDeviceEngine::OnAnnouncement(const QueueRecord& record) {
  const auto answer = HandleAnnouncement(online_, record);
  if (!answer) return;
  SendToDevice(answer->device.ip, kMsgDiscover, {}, answer->device.mac, false);
  if (answer->request_report) {
    SendToDevice(answer->device.ip, kMsgDeviceInfo, {}, answer->device.mac, true);
  }
}

void CDeviceEngine::OnKeepalive(const QueueRecord& record) {
  const auto answer = HandleKeepalive(online_, record, clock_->Now());
  if (!answer) return;
  SendToDevice(answer->device.ip, kMsgKeepalive, {}, answer->device.mac, false);
  store_.UpdateKeepalive(answer->device.ip, answer->device.mac, answer->up_time);
  if (answer->request_report) {
    SendToDevice(answer->device.ip, kMsgDeviceInfo, {}, answer->device.mac, true);
  }
}

void CDeviceEngine::Dispatch(const QueueRecord& record) {
  const DatagramHeader header = DecodeHeader(record.datagram);
  std::optional<PendingCommand> acknowledged;
  // Site-survey pages and releases never acknowledge a pending command. Any other reply is matched
  // against pending commands by sender address, MAC and type.
  if (header.type != kMsgSiteSurvey && header.type != kMsgRelease) {
    const std::string mac = HeaderMacText(header);
    acknowledged = pending_.Acknowledge(SenderIpText(record), mac, header.type);
    if (acknowledged) {
      std::lock_guard lock(counts_mutex_);
      ++acknowledgements_[{mac, header.type}];
    }
  }
  switch (header.type) {
    case kMsgDeviceInfo:
      // A report that answers a request marked keeps_status, such as the one sent below, leaves
      // the stored status as it is.
      OnReport(record, acknowledged && acknowledged->keeps_status);
      break;
    case kMsgSiteSurvey:
      OnScanPage(record, header);
      break;
    default:
      OnCommandAnswer(record, header);
      // Asked after the answer's status is stored, so the report keeps it.
      if (acknowledged && AnswerCallsForReport(header.type)) {
        Send(acknowledged->ip, kMsgDeviceInfo, {}, acknowledged->mac, true, true);
      }
      break;
  }
}

void CDeviceEngine::OnCommandAnswer(const QueueRecord& record, const DatagramHeader& header) {
  const std::string mac = HeaderMacText(header);
  switch (header.type) {
    case kMsgSetIp:
      // A set_ip answer comes from the device's new address, which confirms the move announced
      // earlier through FollowIpChange. Set_ip and upgrade-query answers store no status.
      online_.ConfirmIpChange(mac, SenderIpText(record));
      return;
    case kMsgUpgradeQuery:
      store_.PromoteUpgradeWait(mac);
      return;
    default:
      break;
  }
  const std::span<const uint8_t> payload = PayloadOf(record, header, 1);
  const uint8_t result = payload.empty() ? 0 : payload[0];
  // An answer without its result byte reads as zeros, as any short payload.
  const std::optional<int> status = StatusFromAnswer(header.type, result);
  if (!status) return;
  store_.SetDeviceStatus(mac, *status);
  // A status that means a restart makes the online list wait, from now, for the device to return.
  if (StatusMeansRestart(*status)) online_.AwaitReturn(mac, clock_->Now());
  std::lock_guard lock(counts_mutex_);
  ++status_answers_[{mac, *status}];
}

void CDeviceEngine::OnScanPage(const QueueRecord& record, const DatagramHeader& header) {
  const ScanPage page = ReadScanPage(PayloadOf(record, header, kScanPageReadSize));
  // scan_complete_ stays true until the next site-survey request clears it in Send.
  if (page.last) scan_complete_ = true;
  store_.StoreScanResults(page.bytes.data(), page.bytes.size());
}

void CDeviceEngine::OnReport(const QueueRecord& record, bool keepsStatus) {
  const auto device = HandleReport(online_, record, keepsStatus);
  if (!device) return;
  const auto status = keepsStatus ? CSqlManagement::ReportStatus::kKeepStored
                                  : CSqlManagement::ReportStatus::kOnline;
  // reports_stored_ counts only the upserts that the store accepted.
  if (store_.UpsertDevice(device->record, status)) ++reports_stored_;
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
  const std::optional<std::string> local = addresses_.LocalAddressFor(ip);
  // With no local adapter for ip, nothing is sent and no pending command is recorded.
  if (!local) return false;
  std::array<uint8_t, kMaxDatagramSize> datagram{};
  const std::size_t size = EncodeDatagram(payload, mac, type, true, datagram);
  if (size == 0) return false;
  if (type == kMsgSiteSurvey) scan_complete_ = false;
  // The command waits for its answer before it goes out: a device on the
  // segment answers within microseconds, sooner than the send returns.
  std::optional<uint64_t> waiting;
  // The pending entry carries retransmission_max_ as its budget. It is withdrawn if the send
  // fails, so a command that never left is not resent.
  if (retransmit && !IsNeverRetransmitted(type)) {
    waiting = pending_.Add(
        {retransmission_max_.load(), ip, type, {payload.begin(), payload.end()}, mac, keepsStatus});
  }
  if (!transport_->SendFromAdapter(*local, std::span(datagram.data(), size))) {
    if (waiting) pending_.Withdraw(*waiting);
    return false;
  }
  return true;
}

bool CDeviceEngine::SearchDevices() {
  std::vector<std::string> destinations = DirectedBroadcasts(RefreshAdapters());
  // With no usable adapter, the limited broadcast is used instead.
  if (destinations.empty()) destinations.emplace_back(kLimitedBroadcast);
  std::array<uint8_t, kDatagramHeaderSize> datagram{};
  // Encodes a header-only discover with an empty MAC.
  const std::size_t size = EncodeDatagram({}, "", kMsgDiscover, false, datagram);
  bool allSent = true;
  for (const std::string& destination : destinations) {
    // The send comes before the && so that one failure does not skip the later destinations. The
    // result is true only when every destination was sent.
    allSent = transport_->SendSearch(destination, std::span(datagram.data(), size)) && allSent;
  }
  return allSent;
}

std::vector<HostNicsInfo> CDeviceEngine::RefreshAdapters() {
  std::vector<HostNicsInfo> adapters = adapters_->Read();
  std::erase_if(adapters, [](const HostNicsInfo& adapter) { return !IsUsableAdapter(adapter); });
  addresses_.Merge(adapters);
  return adapters;
}

void CDeviceEngine::ReleaseAnnounced() {
  for (const DeviceAddress& device : online_.Announced()) {
    SendToDevice(device.ip, kMsgRelease, {}, device.mac, false);
  }
}

void CDeviceEngine::DropAnnounced() { online_.DropAnnounced(); }

void CDeviceEngine::RequestFreshReports() { online_.MarkReportsDue(); }

void CDeviceEngine::PurgeStale() {
  std::vector<std::string> stored;
  // If the stored MACs cannot be read, nothing is deleted.
  if (!store_.GetAllMacs(stored)) return;
  const std::unordered_set<std::string> online = online_.Macs();
  for (const std::string& mac : stored) {
    if (!online.contains(mac)) store_.DeleteDevice(mac);
  }
}

std::vector<ap_info_stu> CDeviceEngine::CopyAnnounced(const std::string& filter) const {
  std::vector<ap_info_stu> records;
  for (const DeviceEntry& entry : online_.Snapshot()) {
    if (entry.state != EntryState::kAnnounced) continue;
    // A non-empty filter keeps entries whose IP, MAC or version text contains it; for example,
    // 192.168 matches 192.168.1.20.
    if (!filter.empty() && entry.ip.find(filter) == std::string::npos &&
        entry.mac.find(filter) == std::string::npos &&
        EntryText(entry.version).find(filter) == std::string::npos) {
      continue;
    }
    ap_info_stu& device = records.emplace_back();
    // Each record is zeroed first, so fields the entry does not supply read as zero. The status
    // marks these records as announced rather than stored.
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

void CDeviceEngine::RunAgeingPass() {
  // Each entry that the ageing pass drops is also deleted from the store.
  for (const DeviceAddress& device : online_.AgeingPass()) store_.DeleteDevice(device.mac);
}

void CDeviceEngine::RunRetransmissionPass() {
  pending_.Pass([this](const PendingCommand& command) {
    // Each command is resent with retransmit false, so the resend adds no second pending entry.
    SendToDevice(command.ip, command.type, command.payload, command.mac, false);
  });
}

void CDeviceEngine::FollowIpChange(const std::string& mac, const std::string& currentIp,
                                   const std::string& newIp) {
  online_.FollowIpChange(mac, currentIp, newIp);
}

bool CDeviceEngine::ScanComplete() const { return scan_complete_; }

bool CDeviceEngine::Reaches(const std::string& ip) const {
  // True when some local adapter address serves ip, which is the same test Send makes.
  return addresses_.LocalAddressFor(ip).has_value();
}

std::size_t CDeviceEngine::Acknowledgements(const std::string& mac, uint16_t type) const {
  std::lock_guard lock(counts_mutex_);
  const auto found = acknowledgements_.find({mac, type});
  // A pair that was never counted gives 0.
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

EngineCounters CDeviceEngine::Counters() const {
  EngineCounters counters;
  for (std::size_t i = 0; i < receivers_.size(); ++i) {
    // The atomics are read one by one, so the counters together are not a single snapshot.
    counters.received[i] = receivers_[i]->received;
    counters.accepted[i] = receivers_[i]->accepted;
    counters.dropped[i] = receivers_[i]->queue.Dropped();
  }
  counters.reports_stored = reports_stored_;
  return counters;
}
