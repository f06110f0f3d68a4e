#pragma once
// COnlineList: the devices the engine has seen, in the order first seen, with
// the state of each. Entries are keyed by MAC text.
//
// Thread safety: every member takes the list's own lock for its whole run and
// returns copies; callers never hold a reference into the list, and the list
// never calls out (no sends, no store calls) while locked. A full list takes
// no new devices, so a flood of made-up announcements cannot exhaust memory.
//
// Layout: the entries live in blocks of kBlockEntries, each one allocation,
// found through a flat MAC index; an entry allocates nothing of its own for
// a device's MAC and address texts. A block whose entries have all left is
// freed, so the pages of a flood's made-up devices go back once they age
// out, instead of staying pinned by small nodes among other memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/device_entry.h"
#include "protocol/engine_clock.h"
#include "protocol/mac_index.h"

inline constexpr std::size_t kDefaultOnlineCapacity = 65536;

// A device that said it restarts but keeps sending keepalives with its up
// time running on did not restart; a keepalive this long after its answer
// reads it afresh all the same, so the status that answer stored clears.
inline constexpr CEngineClock::Duration kReturnGrace{20000};

struct AnnounceOutcome {
  bool listed = false;  // false when the list was full and the device is new
  // The device has a reported entry under the sender's address and no report
  // is due (after a set_ip moved it, a search that reads every device afresh,
  // or an answer that said it restarts): it needs no new info request.
  bool known = false;
};

struct KeepaliveOutcome {
  bool listed = false;
  // The keepalive shows the device back from a restart (its up time went
  // back, or a return awaited longer than kReturnGrace): ask for its report.
  bool report_wanted = false;
};

struct ReportOutcome {
  bool accepted = false;
  bool returned = false;  // it was the fresh report of an awaited return
};

struct ReportFields {
  std::string mac;
  std::string ip;  // the address the report names
  uint16_t model = 0;
  uint32_t up_time = 0;
  TextArea version{};
  uint8_t bridge_transparent = 0;
  uint8_t tdmaEn = 0;
};

class COnlineList {
 public:
  explicit COnlineList(std::size_t capacity = kDefaultOnlineCapacity);

  // An announcement: a listed device gets the model, full age and version of
  // `announced`; a new one is appended as `announced` describes it.
  AnnounceOutcome Announce(const DeviceEntry& announced);
  // A full report is accepted when its device is listed and no other reported
  // entry holds the address it names; the entry becomes reported. A report
  // that keeps the stored status (asked for right after a command's answer)
  // leaves a due report and an awaited return as they are; any other ends
  // them.
  ReportOutcome AcceptReport(const ReportFields& report, bool keepsStatus);
  // A keepalive refreshes a listed device (age, up time, version, address).
  // An up time lower than the last one known means the device restarted.
  KeepaliveOutcome Keepalive(const std::string& mac, const std::string& senderIp, uint32_t upTime,
                             const TextArea& version, CEngineClock::Duration now);

  // The device answered that it restarts: its return is awaited from `now`,
  // also after its entry has aged out, until its next fresh report. False
  // when it is not listed.
  bool AwaitReturn(const std::string& mac, CEngineClock::Duration now);
  // Every reported device's next announcement asks for its full report.
  void MarkReportsDue();

  // Before a set_ip: the reported entry of `mac` at `currentIp` remembers
  // `newIp` (forgets any earlier one when the address stays). False when no
  // such entry exists.
  bool FollowIpChange(const std::string& mac, const std::string& currentIp,
                      const std::string& newIp);
  // The set_ip answer from `senderIp`: the device's entry at that address moves
  // to the address it remembered. True when it moved.
  bool ConfirmIpChange(const std::string& mac, const std::string& senderIp);

  // One ageing step: entries lose one unit of age, entries at age 0 are
  // removed; returns the removed devices. Announced entries age too: a device
  // that announced itself and fell silent without a report (or a made-up MAC
  // that never answers) leaves like a reported one, while a device that
  // keeps announcing or sending keepalives stays.
  std::vector<DeviceAddress> AgeingPass();
  void DropAnnounced();
  void Clear();

  std::vector<DeviceAddress> Announced() const;
  std::vector<DeviceAddress> Addresses() const;
  std::unordered_set<std::string> Macs() const;
  std::vector<DeviceEntry> Snapshot() const;
  std::optional<DeviceEntry> Find(const std::string& mac) const;
  bool Contains(const std::string& mac) const;
  std::size_t Size() const;
  // Bytes the list holds for its entries and their index, used or not.
  std::size_t BytesHeld() const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr std::size_t kBlockEntries = 256;
  struct Slot {
    // `entry.mac` stays empty: the MAC is `key`, so that no entry holds an
    // allocation of its own.
    DeviceEntry entry;
    uint64_t key = 0;
    // Neighbours in the order first seen; while the slot is unused, `next`
    // links its block's free slots.
    uint32_t prev = kNone;
    uint32_t next = kNone;
    bool used = false;
  };
  struct Block {
    std::array<Slot, kBlockEntries> held;  // not "slots", which Qt defines away
    std::size_t used = 0;
    uint32_t free = kNone;  // first unused slot of the block
  };

  Slot& At(uint32_t slot) const;
  Slot* FindLocked(const std::string& mac) const;
  uint32_t Allocate();
  void EraseLocked(uint32_t slot);
  // After many entries left: the index and the block table shrink to fit.
  void FitLocked();
  // Every change of a reported entry's address or state goes through these,
  // so the count of reported entries per address stays right.
  void CountReported(const DeviceEntry& entry, int delta);
  bool OtherReportedHolds(const std::string& ip, const DeviceEntry& self) const;
  void AwaitLocked(const std::string& mac, CEngineClock::Duration since);
  // The entry as callers see it, with its MAC text.
  static DeviceEntry Copy(const Slot& slot);
  template <typename Visit>
  void ForEachLocked(Visit visit) const;

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Block>> blocks_;
  CMacIndex by_mac_;
  uint32_t first_ = kNone, last_ = kNone;
  std::size_t size_ = 0;
  std::unordered_map<std::string, std::size_t> reported_by_ip_;
  // The devices whose return is awaited, with the time it is awaited from.
  std::unordered_map<std::string, CEngineClock::Duration> awaited_;
  std::size_t capacity_;
};
