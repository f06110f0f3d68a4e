#pragma once
// CPendingList: commands sent to devices that wait for their acknowledgement,
// in the order sent. A command is resent once per retransmission pass until
// its retries are used up, and forgotten at the pass after its last resend.
// The same command sent twice makes two entries; one acknowledgement removes
// the older.
//
// Thread safety: every member takes the list's lock for its whole run. Pass
// holds it while it calls `resend` and `expired`, which may take the adapter-list lock but
// must not call back into this list.

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct PendingCommand {
  int retries_left = 0;
  std::string ip;
  uint16_t type = 0;
  std::vector<uint8_t> payload;
  std::string mac;
  // A device_info asked for after the device acknowledged a configuration
  // command: its report must keep the status that answer stored.
  bool keeps_status = false;
  uint64_t serial = 0;  // given by the list, unique among its commands
};

class CPendingList {
 public:
  // Returns the command's serial, for Withdraw.
  uint64_t Add(PendingCommand command);
  // Removes the command of this serial if it still waits (its send failed).
  void Withdraw(uint64_t serial);
  // Removes and returns the first command sent to this address and MAC with
  // this type; nothing when none waits.
  std::optional<PendingCommand> Acknowledge(const std::string& ip, const std::string& mac,
                                            uint16_t type);
  // One retransmission pass: commands with retries left are resent through
  // `resend` and lose one retry; the others are removed, each handed to
  // `expired` (when given) first.
  void Pass(const std::function<void(const PendingCommand&)>& resend,
            const std::function<void(const PendingCommand&)>& expired = {});
  void Clear();

  std::size_t Size() const;
  std::vector<PendingCommand> Snapshot() const;

 private:
  using Commands = std::list<PendingCommand>;
  static std::string KeyOf(const std::string& ip, const std::string& mac, uint16_t type);
  void EraseLocked(Commands::iterator at);

  mutable std::mutex mutex_;
  Commands commands_;
  uint64_t next_serial_ = 1;
  // The commands of each address, MAC and type in the order sent, so that an
  // acknowledgement finds the oldest without walking the whole list. Mostly
  // one each: a vector holds it in 8 bytes where a deque takes a 512-byte
  // block, which a flood of made-up devices multiplies by tens of thousands.
  std::unordered_map<std::string, std::vector<Commands::iterator>> by_key_;
};
