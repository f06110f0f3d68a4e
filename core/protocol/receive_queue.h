#pragma once
// CReceiveQueue: the bounded first-in first-out queue between one receive
// thread and its worker. Records past the capacity are dropped and counted, so
// a flood of datagrams cannot exhaust memory.
//
// The queue keeps each datagram at its own length, back to back in one
// buffer, rather than at the full datagram size: a keepalive is some sixty
// bytes of the 1,488 a full record takes. The worker takes the whole buffer
// at once and reads each datagram into a full, zero-filled QueueRecord.
//
// Thread safety: any number of producers and one consumer; Stop wakes the
// consumer, after which Take returns false.

#include <netinet/in.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "protocol/datagram.h"

// One accepted datagram: the sender's address and the datagram, zero-filled
// to the full datagram size so that readers past its end read zeros.
struct QueueRecord {
  sockaddr_in sender{};
  std::array<uint8_t, kMaxDatagramSize> datagram{};
  // Bytes received; of an announcement or a keepalive, at most the bytes
  // its handler reads.
  std::size_t length = 0;
};

// Datagrams with their senders, stored at their own lengths.
class CDatagramBatch {
 public:
  // `datagram` holds at most kMaxDatagramSize bytes.
  void Append(const sockaddr_in& sender, std::span<const uint8_t> datagram);
  std::size_t Size() const { return entries_.size(); }
  std::size_t Bytes() const { return bytes_.size(); }
  bool Empty() const { return entries_.empty(); }
  // Bytes the batch holds allocated, used or not.
  std::size_t CapacityBytes() const;
  // Datagram `index` into `record`, zero-filled past its length.
  void CopyTo(std::size_t index, QueueRecord& record) const;
  // Empties the batch; its buffers stay for the next use.
  void Clear();
  // Empties the batch and frees its buffers.
  void Release();

 private:
  struct Entry {
    sockaddr_in sender;
    std::size_t offset;
    std::size_t length;
  };
  std::vector<Entry> entries_;
  std::vector<uint8_t> bytes_;
};

// Holds the announcements of 50,000 devices answering one search within a
// second, and as many full reports, while a flood of the largest datagrams
// can hold at most kDefaultQueueBytes per queue, the batch its worker is
// handling included.
inline constexpr std::size_t kDefaultQueueCapacity = 65536;
inline constexpr std::size_t kDefaultQueueBytes = 40 * 1024 * 1024;

class CReceiveQueue {
 public:
  // `capacity` datagrams holding at most `byteCapacity` bytes together.
  explicit CReceiveQueue(std::size_t capacity = kDefaultQueueCapacity,
                         std::size_t byteCapacity = kDefaultQueueBytes);

  // False (and counted as dropped) when the queue is full or stopped.
  bool Push(const sockaddr_in& sender, std::span<const uint8_t> datagram);
  bool Push(const QueueRecord& record);
  // Waits until records are queued or Stop is called, then moves every queued
  // record into `records` (emptied first, its buffers reused). False once
  // stopped. The records taken count against the queue's bytes until the
  // next TakeAll, when the worker has handled them.
  bool TakeAll(CDatagramBatch& records);
  void Stop();
  // Makes a stopped queue usable again, empty, with its buffers freed.
  void Reset();

  std::size_t Dropped() const;
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  CDatagramBatch records_;
  std::size_t capacity_;
  std::size_t byte_capacity_;
  std::size_t taken_bytes_ = 0;  // of the batch the worker is handling
  std::size_t dropped_ = 0;
  bool stopped_ = false;
};
