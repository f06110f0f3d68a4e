/*
 * Keeps sent commands in a std::list in send order, with a map from each address, MAC and type key
 * to that key's list iterators, oldest first. Add appends to both, and every removal goes through
 * EraseLocked, which takes a command out of both, so the list and the map stay in step.
 */
#include "protocol/pending_list.h"

#include <algorithm>

std::string CPendingList::KeyOf(const std::string& ip, const std::string& mac, uint16_t type) {
  return ip + '/' + mac + '/' + std::to_string(type);
}

uint64_t CPendingList::Add(PendingCommand command) {
  std::lock_guard lock(mutex_);
  const std::string key = KeyOf(command.ip, command.mac, command.type);
  // Serials start at 1 and only grow, under the lock, so none repeats within this list.
  command.serial = next_serial_++;
  const uint64_t serial = command.serial;
  commands_.push_back(std::move(command));
  // A list iterator stays valid while other commands are erased. Pushed last, the front of the
  // key's vector is always the oldest command.
  by_key_[key].push_back(std::prev(commands_.end()));
  return serial;
}

void CPendingList::Withdraw(uint64_t serial) {
  std::lock_guard lock(mutex_);
  // A linear walk over every waiting command.
  const auto found = std::find_if(commands_.begin(), commands_.end(),
                                  [serial](const PendingCommand& c) { return c.serial == serial; });
  if (found != commands_.end()) EraseLocked(found);
}

std::optional<PendingCommand> CPendingList::Acknowledge(const std::string& ip,
                                                        const std::string& mac, uint16_t type) {
  std::lock_guard lock(mutex_);
  auto found = by_key_.find(KeyOf(ip, mac, type));
  if (found == by_key_.end()) return std::nullopt;
  const Commands::iterator oldest = found->second.front();
  PendingCommand command = *oldest;  // EraseLocked still reads its keys
  EraseLocked(oldest);
  return command;
}

void CPendingList::Pass(const std::function<void(const PendingCommand&)>& resend,
                        const std::function<void(const PendingCommand&)>& expired) {
  std::lock_guard lock(mutex_);
  for (auto at = commands_.begin(); at != commands_.end();) {
    // Taken before EraseLocked invalidates `at`. A command added with retries_left 2 is resent on
    // two passes and expired on the third.
    const auto next = std::next(at);
    if (at->retries_left > 0) {
      --at->retries_left;
      resend(*at);
    } else {
      if (expired) expired(*at);
      EraseLocked(at);
    }
    at = next;
  }
}

void CPendingList::Clear() {
  std::lock_guard lock(mutex_);
  commands_.clear();
  by_key_.clear();
}

std::size_t CPendingList::Size() const {
  std::lock_guard lock(mutex_);
  return commands_.size();
}

std::vector<PendingCommand> CPendingList::Snapshot() const {
  std::lock_guard lock(mutex_);
  return {commands_.begin(), commands_.end()};
}

void CPendingList::EraseLocked(Commands::iterator at) {
  auto found = by_key_.find(KeyOf(at->ip, at->mac, at->type));
  if (found != by_key_.end()) {
    auto& same = found->second;
    const auto listed = std::find(same.begin(), same.end(), at);
    if (listed != same.end()) same.erase(listed);
    // An emptied key is dropped, so the map holds no empty vectors.
    if (same.empty()) by_key_.erase(found);
  }
  commands_.erase(at);
}
