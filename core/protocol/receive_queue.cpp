/*
 * Producers append datagrams under the lock into one CDatagramBatch. TakeAll swaps that batch with
 * the worker's emptied one, so the two buffers trade places and are reused. The byte limit counts
 * the queued batch plus the batch the worker took last, until its next TakeAll.
 */
#include "protocol/receive_queue.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr std::size_t kMinGrowth = 64 * 1024;
}  // namespace

void CDatagramBatch::Append(const sockaddr_in& sender, std::span<const uint8_t> datagram) {
  const std::size_t length = std::min(datagram.size(), kMaxDatagramSize);
  // The offset is the buffer's size before the insert, where this datagram's bytes begin.
  entries_.push_back({sender, bytes_.size(), length});
  // Grown by a quarter at a time: doubling would leave up to half of a full
  // queue's buffer allocated for nothing.
  if (bytes_.size() + length > bytes_.capacity()) {
    // With 8 MiB held and a 60-byte datagram that does not fit, room grows to 10 MiB. A small
    // buffer grows by at least 64 KiB.
    bytes_.reserve(bytes_.size() + std::max({length, bytes_.size() / 4, kMinGrowth}));
  }
  bytes_.insert(bytes_.end(), datagram.begin(),
                datagram.begin() + static_cast<std::ptrdiff_t>(length));
}

std::size_t CDatagramBatch::CapacityBytes() const {
  return entries_.capacity() * sizeof(Entry) + bytes_.capacity();
}

void CDatagramBatch::CopyTo(std::size_t index, QueueRecord& record) const {
  const Entry& entry = entries_[index];
  record.sender = entry.sender;
  record.length = entry.length;
  std::memcpy(record.datagram.data(), bytes_.data() + entry.offset, entry.length);
  // Zeroes the tail left over from whatever the record held before.
  std::fill(record.datagram.begin() + static_cast<std::ptrdiff_t>(entry.length),
            record.datagram.end(), uint8_t{0});
}

void CDatagramBatch::Clear() {
  entries_.clear();
  bytes_.clear();
}

void CDatagramBatch::Release() {
  // Swapping with empty vectors frees their capacity, which clear() would keep.
  std::vector<Entry>().swap(entries_);
  std::vector<uint8_t>().swap(bytes_);
}

CReceiveQueue::CReceiveQueue(std::size_t capacity, std::size_t byteCapacity)
    : capacity_(capacity), byte_capacity_(byteCapacity) {}

bool CReceiveQueue::Push(const sockaddr_in& sender, std::span<const uint8_t> datagram) {
  {
    std::lock_guard lock(mutex_);
    // With 40 MiB allowed and 1,000 bytes short of that held, a 1,488-byte datagram is dropped
    // while a 60-byte keepalive still goes in.
    if (stopped_ || records_.Size() >= capacity_ ||
        taken_bytes_ + records_.Bytes() + datagram.size() > byte_capacity_) {
      ++dropped_;
      return false;
    }
    records_.Append(sender, datagram);
  }
  // Notified after the lock is released, so the woken worker does not block on it at once.
  ready_.notify_one();
  return true;
}

bool CReceiveQueue::Push(const QueueRecord& record) {
  return Push(record.sender,
              std::span(record.datagram.data(), std::min(record.length, kMaxDatagramSize)));
}

bool CReceiveQueue::TakeAll(CDatagramBatch& records) {
  // Cleared outside the lock, since only the worker uses `records`.
  records.Clear();
  std::unique_lock lock(mutex_);
  // Zeroed before waiting, so the handled batch holds no producer back while the queue stays
  // empty.
  taken_bytes_ = 0;  // the worker is done with its last batch
  ready_.wait(lock, [this] { return stopped_ || !records_.Empty(); });
  if (stopped_) return false;
  // The queue keeps the worker's emptied buffers for the next appends. The dropped count is left
  // as it stands.
  std::swap(records, records_);
  taken_bytes_ = records.Bytes();
  return true;
}

void CReceiveQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  ready_.notify_all();
}

void CReceiveQueue::Reset() {
  std::lock_guard lock(mutex_);
  stopped_ = false;
  records_.Release();
  taken_bytes_ = 0;
}

std::size_t CReceiveQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::size_t CReceiveQueue::Size() const {
  std::lock_guard lock(mutex_);
  return records_.Size();
}
