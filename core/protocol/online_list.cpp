/*
 * Keeps the online devices in fixed-size blocks of slots, linked in insertion order, with a MAC
 * index from each parsed MAC to its slot and a count per IP of reported entries that is consulted
 * before a report is accepted. Announcements add entries up to the capacity, reports turn them to
 * reported, keepalives refresh them, and ageing passes count them down and drop those at zero. A
 * separate map holds when a return after a restart began to be awaited, which decides when
 * keepalives ask for a report. Every public member takes the one mutex; the Locked helpers and
 * Allocate expect it held.
 */
#include "protocol/online_list.h"

// A slot number is its block's index times kBlockEntries plus its position; the block must exist.
COnlineList::Slot& COnlineList::At(uint32_t slot) const {
  return blocks_[slot / kBlockEntries]->held[slot % kBlockEntries];
}

template <typename Visit>
void COnlineList::ForEachLocked(Visit visit) const {
  for (uint32_t at = first_; at != kNone; at = At(at).next) visit(At(at));
}

// The index reads a slot's key back from the slot itself, so a slot must stay in place while
// indexed.
COnlineList::COnlineList(std::size_t capacity)
    : by_mac_([this](uint32_t slot) { return At(slot).key; }), capacity_(capacity) {}

AnnounceOutcome COnlineList::Announce(const DeviceEntry& announced) {
  std::lock_guard lock(mutex_);
  AnnounceOutcome outcome;
  const std::optional<uint64_t> key = ParseMacKey(announced.mac);
  if (!key) return outcome;
  // A known MAC only refreshes model, age and version; its address is left to reports and
  // keepalives.
  if (const auto found = by_mac_.Find(*key)) {
    DeviceEntry& entry = At(*found).entry;
    entry.model = announced.model;
    entry.age = kFullAge;
    entry.version = announced.version;
    outcome.listed = true;
    // Known means no report needs asking for: reported, at the same address, and none due.
    outcome.known =
        entry.state == EntryState::kReported && entry.ip == announced.ip && !entry.report_due;
    return outcome;
  }
  // At capacity a new device is not listed and the outcome stays all false.
  if (size_ >= capacity_) return outcome;
  const uint32_t slot = Allocate();
  Slot& added = At(slot);
  added.entry = announced;
  // The MAC text is dropped from the stored entry; Copy rebuilds it from the key.
  std::string().swap(added.entry.mac);  // the key holds it
  added.entry.state = EntryState::kAnnounced;
  added.entry.age = kFullAge;
  added.key = *key;
  by_mac_.Insert(*key, slot);
  outcome.listed = true;
  return outcome;
}

ReportOutcome COnlineList::AcceptReport(const ReportFields& report, bool keepsStatus) {
  std::lock_guard lock(mutex_);
  ReportOutcome outcome;
  Slot* found = FindLocked(report.mac);
  if (found == nullptr) return outcome;
  DeviceEntry& entry = found->entry;
  // A report claiming an IP that another reported entry holds is refused and leaves the entry
  // unchanged.
  if (OtherReportedHolds(report.ip, entry)) return outcome;
  outcome.accepted = true;
  // The entry is uncounted before its state and IP change and counted again after, keeping
  // reported_by_ip_ in step; the same pairing recurs wherever a stored IP changes.
  CountReported(entry, -1);
  entry.model = report.model;
  entry.state = EntryState::kReported;
  // With keepsStatus the awaited return and report_due stay as they were; otherwise the report
  // ends both, and returned tells whether a return was awaited.
  if (!keepsStatus) {
    outcome.returned = awaited_.erase(report.mac) > 0;
    entry.report_due = false;
  }
  entry.up_time = report.up_time;
  entry.ip = report.ip;
  CountReported(entry, +1);
  entry.version = report.version;
  entry.bridge_transparent = report.bridge_transparent;
  entry.tdmaEn = report.tdmaEn;
  return outcome;
}

KeepaliveOutcome COnlineList::Keepalive(const std::string& mac, const std::string& senderIp,
                                        uint32_t upTime, const TextArea& version,
                                        CEngineClock::Duration now) {
  std::lock_guard lock(mutex_);
  KeepaliveOutcome outcome;
  Slot* found = FindLocked(mac);
  if (found == nullptr) return outcome;
  outcome.listed = true;
  DeviceEntry& entry = found->entry;
  // A smaller up time than the stored one means a restart; the await is back-dated by the grace
  // period so that this same keepalive already asks for the report, unless the awaited map is
  // full.
  if (entry.state == EntryState::kReported && upTime < entry.up_time) {
    // Restarted, whether it was told to or not: back already.
    entry.report_due = true;
    AwaitLocked(mac, now - kReturnGrace);
  }
  const auto awaited = awaited_.find(mac);
  // A keepalive exactly kReturnGrace after the await began asks for a report; one earlier does
  // not.
  outcome.report_wanted = awaited != awaited_.end() && now - awaited->second >= kReturnGrace;
  entry.age = kFullAge;
  entry.up_time = upTime;
  entry.version = version;
  CountReported(entry, -1);
  // The stored IP follows the sender's address on every keepalive.
  entry.ip = senderIp;
  CountReported(entry, +1);
  return outcome;
}

bool COnlineList::AwaitReturn(const std::string& mac, CEngineClock::Duration now) {
  std::lock_guard lock(mutex_);
  Slot* found = FindLocked(mac);
  if (found == nullptr) return false;
  // The wait starts now, so keepalives ask for the report only once kReturnGrace has passed.
  found->entry.report_due = true;
  AwaitLocked(mac, now);
  return true;
}

void COnlineList::MarkReportsDue() {
  std::lock_guard lock(mutex_);
  ForEachLocked([](Slot& slot) {
    // Announced entries are left alone.
    if (slot.entry.state == EntryState::kReported) slot.entry.report_due = true;
  });
}

bool COnlineList::FollowIpChange(const std::string& mac, const std::string& currentIp,
                                 const std::string& newIp) {
  std::lock_guard lock(mutex_);
  Slot* found = FindLocked(mac);
  if (found == nullptr) return false;
  DeviceEntry& entry = found->entry;
  // Only a reported entry still at currentIp takes a pending change; a newIp equal to currentIp
  // clears any pending one.
  if (entry.state != EntryState::kReported || entry.ip != currentIp) return false;
  entry.new_ip = newIp != currentIp ? newIp : std::string();
  return true;
}

bool COnlineList::ConfirmIpChange(const std::string& mac, const std::string& senderIp) {
  std::lock_guard lock(mutex_);
  Slot* found = FindLocked(mac);
  if (found == nullptr) return false;
  DeviceEntry& entry = found->entry;
  // Confirmation must come from the address the entry still has, while a change is pending.
  if (entry.ip != senderIp || entry.new_ip.empty()) return false;
  // A pending address equal to the current one is dropped without counting as a move.
  if (entry.new_ip == entry.ip) {
    entry.new_ip.clear();
    return false;
  }
  CountReported(entry, -1);
  entry.ip = entry.new_ip;
  CountReported(entry, +1);
  entry.new_ip.clear();
  entry.report_due = true;
  return true;
}

std::vector<DeviceAddress> COnlineList::AgeingPass() {
  std::lock_guard lock(mutex_);
  std::vector<DeviceAddress> removed;
  for (uint32_t at = first_; at != kNone;) {
    Slot& slot = At(at);
    // next is read first because EraseLocked resets or frees the slot.
    const uint32_t next = slot.next;
    // A refreshed entry at age 3 survives three passes without keepalives, reaching 0, and is
    // removed on the fourth.
    if (slot.entry.age == 0) {
      removed.push_back({slot.entry.ip, MacKeyText(slot.key)});
      EraseLocked(at);
    } else {
      --slot.entry.age;
    }
    at = next;
  }
  // Shrinks the index and the block vector once the removals are done.
  FitLocked();
  return removed;
}

void COnlineList::DropAnnounced() {
  std::lock_guard lock(mutex_);
  for (uint32_t at = first_; at != kNone;) {
    const uint32_t next = At(at).next;
    if (At(at).entry.state == EntryState::kAnnounced) EraseLocked(at);
    at = next;
  }
  FitLocked();
}

void COnlineList::Clear() {
  std::lock_guard lock(mutex_);
  // Swapping with an empty vector also releases the pointer array's storage, which clear would
  // keep.
  std::vector<std::unique_ptr<Block>>().swap(blocks_);
  by_mac_.Clear();
  first_ = last_ = kNone;
  size_ = 0;
  reported_by_ip_.clear();
  awaited_.clear();
}

std::vector<DeviceAddress> COnlineList::Announced() const {
  std::lock_guard lock(mutex_);
  std::vector<DeviceAddress> announced;
  ForEachLocked([&](const Slot& slot) {
    if (slot.entry.state == EntryState::kAnnounced) {
      announced.push_back({slot.entry.ip, MacKeyText(slot.key)});
    }
  });
  return announced;
}

std::vector<DeviceAddress> COnlineList::Addresses() const {
  std::lock_guard lock(mutex_);
  std::vector<DeviceAddress> addresses;
  addresses.reserve(size_);
  ForEachLocked([&](const Slot& slot) {
    addresses.push_back({slot.entry.ip, MacKeyText(slot.key)});
  });
  return addresses;
}

std::unordered_set<std::string> COnlineList::Macs() const {
  std::lock_guard lock(mutex_);
  std::unordered_set<std::string> macs;
  ForEachLocked([&](const Slot& slot) { macs.insert(MacKeyText(slot.key)); });
  return macs;
}

std::vector<DeviceEntry> COnlineList::Snapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<DeviceEntry> entries;
  entries.reserve(size_);
  ForEachLocked([&](const Slot& slot) { entries.push_back(Copy(slot)); });
  return entries;
}

std::optional<DeviceEntry> COnlineList::Find(const std::string& mac) const {
  std::lock_guard lock(mutex_);
  const Slot* found = FindLocked(mac);
  if (found == nullptr) return std::nullopt;
  return Copy(*found);
}

bool COnlineList::Contains(const std::string& mac) const {
  std::lock_guard lock(mutex_);
  return FindLocked(mac) != nullptr;
}

std::size_t COnlineList::Size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

std::size_t COnlineList::BytesHeld() const {
  std::lock_guard lock(mutex_);
  std::size_t blocks = 0;
  for (const auto& block : blocks_) blocks += block ? 1 : 0;
  // Counts only blocks that exist, plus the pointer array's capacity and the index's table.
  return blocks * sizeof(Block) + blocks_.capacity() * sizeof(blocks_[0]) + by_mac_.BytesHeld();
}

COnlineList::Slot* COnlineList::FindLocked(const std::string& mac) const {
  const std::optional<uint64_t> key = ParseMacKey(mac);
  if (!key) return nullptr;
  const std::optional<uint32_t> slot = by_mac_.Find(*key);
  return slot ? &At(*slot) : nullptr;
}

uint32_t COnlineList::Allocate() {
  // The fullest blocks fill first, so that a block of devices that leave
  // together empties and is freed.
  std::size_t chosen = blocks_.size();
  // Picks the non-full block with the most used slots; a freed position is taken only when no
  // existing block has room, and a new position is appended only when neither exists.
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const Block* block = blocks_[b].get();
    if (block == nullptr) {
      if (chosen == blocks_.size()) chosen = b;
    } else if (block->used < kBlockEntries &&
               (chosen == blocks_.size() || blocks_[chosen] == nullptr ||
                block->used > blocks_[chosen]->used)) {
      chosen = b;
    }
  }
  if (chosen == blocks_.size()) blocks_.emplace_back();
  std::unique_ptr<Block>& block = blocks_[chosen];
  if (!block) {
    block = std::make_unique<Block>();
    // Going downwards and pushing each slot on the front leaves the free list ascending, so the
    // block's lowest slot is handed out first.
    for (std::size_t i = kBlockEntries; i-- > 0;) {
      block->held[i].next = block->free;
      block->free = static_cast<uint32_t>(chosen * kBlockEntries + i);
    }
  }
  const uint32_t slot = block->free;
  Slot& taken = At(slot);
  block->free = taken.next;
  ++block->used;
  ++size_;
  taken.used = true;
  // The new slot joins the tail of the insertion-order list.
  taken.prev = last_;
  taken.next = kNone;
  if (last_ != kNone) At(last_).next = slot;
  last_ = slot;
  if (first_ == kNone) first_ = slot;
  return slot;
}

void COnlineList::EraseLocked(uint32_t slot) {
  Slot& gone = At(slot);
  CountReported(gone.entry, -1);
  by_mac_.Erase(gone.key);
  (gone.prev != kNone ? At(gone.prev).next : first_) = gone.next;
  (gone.next != kNone ? At(gone.next).prev : last_) = gone.prev;
  --size_;
  // A block whose last slot goes is freed whole and trailing empty positions are popped; the slot
  // needs no free-list entry since its block is gone.
  std::unique_ptr<Block>& block = blocks_[slot / kBlockEntries];
  if (--block->used == 0) {
    block.reset();
    while (!blocks_.empty() && !blocks_.back()) blocks_.pop_back();
    return;
  }
  // Otherwise the slot is reset, releasing its strings, and pushed on its block's free list.
  gone = Slot{};
  gone.next = block->free;
  block->free = slot;
}

void COnlineList::FitLocked() {
  by_mac_.Fit();
  // The pointer vector is shrunk only when a quarter or less of its capacity is in use.
  if (blocks_.size() * 4 <= blocks_.capacity()) blocks_.shrink_to_fit();
}

DeviceEntry COnlineList::Copy(const Slot& slot) {
  DeviceEntry entry = slot.entry;
  entry.mac = MacKeyText(slot.key);
  return entry;
}

void COnlineList::AwaitLocked(const std::string& mac, CEngineClock::Duration since) {
  // Bounded like the list, so that made-up answers cannot exhaust memory.
  if (awaited_.size() >= capacity_ && !awaited_.contains(mac)) return;
  awaited_[mac] = since;
}

void COnlineList::CountReported(const DeviceEntry& entry, int delta) {
  // Only reported entries are counted, and a count that reaches zero removes its IP key.
  if (entry.state != EntryState::kReported) return;
  if (delta > 0) {
    ++reported_by_ip_[entry.ip];
    return;
  }
  auto found = reported_by_ip_.find(entry.ip);
  if (found != reported_by_ip_.end() && --found->second == 0) reported_by_ip_.erase(found);
}

bool COnlineList::OtherReportedHolds(const std::string& ip, const DeviceEntry& self) const {
  auto found = reported_by_ip_.find(ip);
  if (found == reported_by_ip_.end()) return false;
  const bool selfCounted = self.state == EntryState::kReported && self.ip == ip;
  // The entry's own count at this IP is discounted: with itself counted, a count of 2 means
  // another holds the IP; otherwise any count does.
  return found->second > (selfCounted ? 1u : 0u);
}
