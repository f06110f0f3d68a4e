// The engine's threads with a recording transport and a manual clock:
// retransmission, ageing, datagrams through the receive queues, and Stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tests/protocol/engine_fixture.h"

namespace {

using std::chrono::milliseconds;

const std::string kMacA = "00:11:22:33:44:0a";
const std::string kMacB = "00:11:22:33:44:0b";

// Polls the predicate once a millisecond on the real steady clock and returns false once the
// timeout passes. Datagrams given to Deliver are handled on the engine's own threads, so their
// effects show up only some time later.
template <typename Predicate>
bool WaitUntil(Predicate predicate, milliseconds timeout = milliseconds(5000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

// Runs the engine's real threads over the fixture's recording transport and manual clock. Each
// step waits until both timed threads sleep again, so an assertion made after a step sees the
// whole pass that the step set off.
class EngineThreads : public ::testing::Test {
 protected:
  // The ageing and the retransmission thread sleep on the manual clock.
  static constexpr std::size_t kTimedThreads = 2;

  // Waits for both timed threads to be asleep on the manual clock before the test goes on, so that
  // time moved later is seen by threads already waiting on it.
  void Start(int interval, int max) {
    ASSERT_TRUE(f.engine->Start(interval, max));
    ASSERT_TRUE(f.clock->WaitForSleepers(kTimedThreads));
  }
  // Waiting for the sleepers again after the clock moves means that any retransmission or ageing
  // pass due by the new time has run to its end.
  void Advance(int ms) {
    f.clock->Advance(milliseconds(ms));
    ASSERT_TRUE(f.clock->WaitForSleepers(kTimedThreads));
  }
  // The datagram enters through the transport as if it had arrived on that socket from ip. It
  // passes through the receive queues and is handled asynchronously, so callers follow it with
  // WaitUntil.
  void Deliver(EngineSocket socket, std::vector<uint8_t> datagram, const std::string& ip) {
    f.transport->Deliver(socket, std::move(datagram), Address(ip));
  }
  bool IsReported(const std::string& mac) {
    const auto entry = f.Entry(mac);
    return entry && entry->state == EntryState::kReported;
  }
  // Gives the manual-clock time of each send of one type, in milliseconds, in the order sent.
  std::vector<long> SendTimes(uint16_t type) {
    std::vector<long> times;
    for (const SentDatagram& sent : f.transport->SentOfType(type)) times.push_back(sent.at.count());
    return times;
  }

  EngineFixture f;
};

// Interval 2000 ms with 3 retries: first send at 0 and resends at the passes at 2000, 4000 and
// 6000. The pass at 8000 finds the retries used up and drops the command, and the one at 10000
// sends nothing.
TEST_F(EngineThreads, CommandIsSentAtZeroTwoFourSixAndDroppedAtEight) {
  Start(2000, 3);
  ASSERT_TRUE(f.engine->SendToDevice("10.77.1.1", kMsgReboot, {}, kMacA, true));
  for (int step = 0; step < 3; ++step) Advance(2000);
  EXPECT_EQ(SendTimes(kMsgReboot), (std::vector<long>{0, 2000, 4000, 6000}));
  EXPECT_EQ(f.engine->PendingCommands().size(), 1u);
  Advance(2000);
  EXPECT_TRUE(f.engine->PendingCommands().empty());
  Advance(2000);
  EXPECT_EQ(SendTimes(kMsgReboot).size(), 4u);
  // Resends carry the same bytes as the first send.
  const auto sent = f.transport->SentOfType(kMsgReboot);
  EXPECT_EQ(sent.front().bytes, sent.back().bytes);
}

TEST_F(EngineThreads, WithoutRetriesACommandIsSentOnceAndDroppedAtTheFirstTick) {
  // With a maximum of 0, the pass at 2000 drops the command without resending it, so the only send
  // is the one at 0.
  Start(2000, 0);
  ASSERT_TRUE(f.engine->SendToDevice("10.77.1.1", kMsgReboot, {}, kMacA, true));
  EXPECT_EQ(f.engine->PendingCommands().size(), 1u);
  Advance(2000);
  EXPECT_TRUE(f.engine->PendingCommands().empty());
  EXPECT_EQ(SendTimes(kMsgReboot), std::vector<long>{0});
}

TEST_F(EngineThreads, AcknowledgementThroughTheReplySocketStopsTheResends) {
  Start(2000, 3);
  ASSERT_TRUE(f.engine->SendToDevice("10.77.1.1", kMsgReboot, {}, kMacA, true));
  // The pass at 2000 resends the command once, so the acknowledgement below must stop the resend
  // due at 4000.
  Advance(2000);
  // From another address first: not an acknowledgement.
  Deliver(EngineSocket::kReply, DeviceDatagram(kMsgReboot, kMacA, {0}), "10.77.1.2");
  Deliver(EngineSocket::kReply, DeviceDatagram(kMsgReboot, kMacA, {0}), "10.77.1.1");
  ASSERT_TRUE(WaitUntil([&] { return f.engine->PendingCommands().empty(); }));
  // Both reply datagrams pass the acceptance rules, including the one from the wrong address. It
  // is only the command matching that rejects it.
  EXPECT_EQ(f.engine->Counters().accepted[2], 2u);
  Advance(2000);
  EXPECT_EQ(SendTimes(kMsgReboot), (std::vector<long>{0, 2000}));
}

TEST_F(EngineThreads, SearchFlowThroughTheQueues) {
  Start(2000, 3);
  // The longest announcement a device may send: the queue keeps what its
  // handler reads, the last field included.
  AnnouncementFields fields;
  fields.name = "mast";
  fields.channel = 149;
  // The announcement is padded to kMaxPayloadSize, so the handler reads fields lying at the far
  // end of the queued record.
  Deliver(EngineSocket::kAnnounce, Announcement(kMacA, 1, fields, kMaxPayloadSize), "10.77.1.1");
  ASSERT_TRUE(WaitUntil([&] { return f.engine->PendingCommands().size() == 1; }));
  const std::vector<ap_info_stu> announced = f.engine->CopyAnnounced();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(std::string(announced[0].ap_name, announced[0].ap_name_len), "mast");
  EXPECT_EQ(+announced[0].channel, 149);
  EXPECT_EQ(+announced[0].tdmaEn, 1);
  Deliver(EngineSocket::kReply, Report(kMacA, "10.77.1.1"), "10.77.1.1");
  ASSERT_TRUE(WaitUntil([&] { return IsReported(kMacA); }));
  ASSERT_TRUE(WaitUntil([&] { return f.StoredMacs() == std::vector<std::string>{kMacA}; }));
  EXPECT_TRUE(f.engine->PendingCommands().empty());
  Deliver(EngineSocket::kKeepalive, Keepalive(kMacA, 86400), "10.77.1.1");
  ASSERT_TRUE(WaitUntil([&] { return f.Entry(kMacA) && f.Entry(kMacA)->up_time == 86400u; }));
  // Rejected datagrams are counted as received, never queued.
  Deliver(EngineSocket::kKeepalive, std::vector<uint8_t>(15, 0x86), "10.77.1.1");
  Deliver(EngineSocket::kKeepalive, std::vector<uint8_t>(1473, 0), "10.77.1.1");
  // The keepalive socket's counters: one valid keepalive and two datagrams rejected for size, one
  // too short and one too long, make 3 received but only 1 accepted.
  ASSERT_TRUE(WaitUntil([&] { return f.engine->Counters().received[1] == 3; }));
  EXPECT_EQ(f.engine->Counters().accepted[1], 1u);
}

// Ageing passes fall every 10 s of clock time, as the counts below show. B, announced at 0 s and
// never heard from again, goes at the pass at 40 s, its fourth.
TEST_F(EngineThreads, SilentDeviceIsRemovedWithItsRowAtTheFourthAgeingPass) {
  Start(2000, 3);
  Deliver(EngineSocket::kAnnounce, Announcement(kMacA), "10.77.1.1");
  Deliver(EngineSocket::kAnnounce, Announcement(kMacB), "10.77.1.2");
  ASSERT_TRUE(WaitUntil([&] { return f.engine->OnlineDevices().size() == 2; }));
  Deliver(EngineSocket::kReply, Report(kMacA, "10.77.1.1"), "10.77.1.1");
  ASSERT_TRUE(WaitUntil([&] { return f.StoredMacs().size() == 1; }));

  // Keepalives until 20 s keep it; then silence.
  for (int second = 2; second <= 20; second += 2) {
    Advance(2000);
    // A keepalive goes out every 4 s, from 4 s to 20 s. Waiting for its answer makes sure it has
    // been handled before the clock moves on.
    if (second % 4 == 0) {
      const std::size_t before = f.transport->SentOfType(kMsgKeepalive).size();
      Deliver(EngineSocket::kKeepalive, Keepalive(kMacA, 1000u + second), "10.77.1.1");
      ASSERT_TRUE(
          WaitUntil([&] { return f.transport->SentOfType(kMsgKeepalive).size() > before; }));
    }
  }
  // Passes at 30, 40 and 50 s count its age down; the one at 60 s, the fourth
  // after the last keepalive, removes it and its row.
  for (int second = 22; second <= 60; second += 2) {
    Advance(2000);
    // Streaming the second into the failure message shows which step broke. A outlives B by
    // exactly the 20 s of keepalives.
    ASSERT_EQ(f.Entry(kMacA).has_value(), second < 60) << second;
    // B announced itself at 0 s and was never heard of again.
    ASSERT_EQ(f.Entry(kMacB).has_value(), second < 40) << second;
  }
  EXPECT_TRUE(f.StoredMacs().empty());
}

TEST_F(EngineThreads, StopJoinsEveryThreadAndReleasesEveryOnlineDevice) {
  Start(2000, 3);
  Deliver(EngineSocket::kAnnounce, Announcement(kMacA), "10.77.1.1");
  Deliver(EngineSocket::kAnnounce, Announcement(kMacB), "10.77.1.2");
  ASSERT_TRUE(WaitUntil([&] { return f.engine->OnlineDevices().size() == 2; }));
  Deliver(EngineSocket::kReply, Report(kMacA, "10.77.1.1"), "10.77.1.1");
  ASSERT_TRUE(WaitUntil([&] { return IsReported(kMacA); }));

  const auto started = std::chrono::steady_clock::now();
  // Stop wakes the threads that are sleeping on the manual clock instead of waiting for it to
  // move, which is why it returns within a second.
  f.engine->Stop();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::seconds(1));  // no thread waits out its sleep
  EXPECT_FALSE(f.engine->IsRunning());
  std::vector<std::string> released;
  for (const SentDatagram& sent : f.transport->SentOfType(kMsgRelease))
    released.push_back(sent.Mac());
  // Every online device is released, the reported A as well as the merely announced B, in this
  // order.
  EXPECT_EQ(released, (std::vector<std::string>{kMacA, kMacB}));
  EXPECT_TRUE(f.engine->OnlineDevices().empty());
  f.engine->Stop();  // a second stop does nothing
  EXPECT_EQ(f.transport->SentOfType(kMsgRelease).size(), 2u);
  EXPECT_FALSE(f.engine->Start(2000, 3));  // an engine starts once
}

TEST(EngineStart, FailsWhenTheSocketsCannotBeOpened) {
  EngineFixture f;
  // Opening fails for no particular port, so PortsInUse stays empty and RetryStart declines below.
  f.transport->FailOpen();
  EXPECT_FALSE(f.engine->Start(2000, 3));
  EXPECT_FALSE(f.engine->IsRunning());
  EXPECT_TRUE(f.engine->PortsInUse().empty());
  f.transport->AllowOpen();
  EXPECT_FALSE(f.engine->RetryStart());  // only ports held elsewhere are worth a retry
  f.engine->Stop();
}

TEST(EngineStart, NamesThePortsAnotherProgramHoldsAndStartsOnceTheyAreFree) {
  EngineFixture f;
  // Only the announce and reply ports fail, and these two are what PortsInUse reports. RetryStart
  // keeps failing while they are still held.
  f.transport->FailOpen({kAnnouncePort, kReplyPort});
  EXPECT_FALSE(f.engine->Start(500, 2));
  EXPECT_EQ(f.engine->PortsInUse(), (std::vector<uint16_t>{kAnnouncePort, kReplyPort}));
  EXPECT_FALSE(f.engine->RetryStart());
  EXPECT_FALSE(f.engine->IsRunning());

  f.transport->AllowOpen();
  ASSERT_TRUE(f.engine->RetryStart());
  EXPECT_TRUE(f.engine->IsRunning());
  EXPECT_TRUE(f.engine->PortsInUse().empty());
  // With the settings of the first start: a command is resent every 500 ms.
  ASSERT_TRUE(f.clock->WaitForSleepers(2));
  ASSERT_TRUE(f.engine->SendToDevice("10.77.1.1", kMsgReboot, {}, kMacA, true));
  f.clock->Advance(milliseconds(500));
  ASSERT_TRUE(WaitUntil([&] { return f.transport->SentOfType(kMsgReboot).size() == 2; }));
  // Once the engine is running, RetryStart has nothing to do and returns false.
  EXPECT_FALSE(f.engine->RetryStart());
  f.engine->Stop();
}

TEST(ReceiveQueue, BoundedQueueDropsAndCountsTheExcess) {
  // Capacity 4 with 6 pushes: the two last pushes are dropped and counted, and the four kept come
  // out in the order pushed, lengths 0 to 3.
  CReceiveQueue queue(4);
  QueueRecord record;
  for (int i = 0; i < 6; ++i) {
    record.length = static_cast<std::size_t>(i);
    queue.Push(record);
  }
  EXPECT_EQ(queue.Dropped(), 2u);
  CDatagramBatch taken;
  ASSERT_TRUE(queue.TakeAll(taken));
  ASSERT_EQ(taken.Size(), 4u);
  taken.CopyTo(0, record);
  EXPECT_EQ(record.length, 0u);
  taken.CopyTo(3, record);
  EXPECT_EQ(record.length, 3u);
  EXPECT_TRUE(queue.Push(record));  // room again once taken

  // The bytes are bounded too, whatever the count allows.
  CReceiveQueue bytes(100, 10);
  const std::vector<uint8_t> six(6, 1), four(4, 1);
  EXPECT_TRUE(bytes.Push(sockaddr_in{}, six));
  EXPECT_FALSE(bytes.Push(sockaddr_in{}, six));
  EXPECT_TRUE(bytes.Push(sockaddr_in{}, four));
  EXPECT_EQ(bytes.Dropped(), 1u);
  // The batch the worker handles still counts, until it comes for the next.
  CDatagramBatch handling;
  ASSERT_TRUE(bytes.TakeAll(handling));
  // The batch just taken still holds its 10 bytes against the budget, so even 4 more is refused.
  // The worker's next TakeAll frees them, and the loop's push of 6 then wakes it.
  EXPECT_FALSE(bytes.Push(sockaddr_in{}, four));
  std::thread worker([&] { EXPECT_TRUE(bytes.TakeAll(handling)); });
  while (!bytes.Push(sockaddr_in{}, six)) std::this_thread::yield();
  worker.join();
}

TEST(ReceiveQueue, DatagramsComeOutWholeAndZeroFilledWhateverCameBefore) {
  CReceiveQueue queue(8);
  sockaddr_in first{}, second{};
  first.sin_port = 1;
  second.sin_port = 2;
  // Queue records are kMaxDatagramSize long. A full datagram followed by a short one checks that
  // reading the short one into the same record clears the earlier bytes.
  const std::vector<uint8_t> full(kMaxDatagramSize, 0xab);
  const std::vector<uint8_t> shortOne = {1, 2, 3};
  ASSERT_TRUE(queue.Push(first, full));
  ASSERT_TRUE(queue.Push(second, shortOne));
  CDatagramBatch taken;
  ASSERT_TRUE(queue.TakeAll(taken));
  ASSERT_EQ(taken.Size(), 2u);
  // The record still holds the full datagram when the short one is read.
  QueueRecord record;
  taken.CopyTo(0, record);
  EXPECT_EQ(record.sender.sin_port, 1);
  EXPECT_EQ(record.length, kMaxDatagramSize);
  EXPECT_TRUE(std::equal(full.begin(), full.end(), record.datagram.begin()));
  taken.CopyTo(1, record);
  EXPECT_EQ(record.sender.sin_port, 2);
  EXPECT_EQ(record.length, 3u);
  EXPECT_EQ(record.datagram[2], 3);
  // CopyTo overwrites the whole record, so everything past the 3 bytes read is zero and not left
  // over as 0xab.
  EXPECT_TRUE(std::all_of(record.datagram.begin() + 3, record.datagram.end(),
                          [](uint8_t byte) { return byte == 0; }));
  // A batch taken again is emptied first, its buffers kept.
  ASSERT_TRUE(queue.Push(first, shortOne));
  // Taking into a batch that already holds two datagrams first empties it, so its size is 1 and
  // not 3.
  ASSERT_TRUE(queue.TakeAll(taken));
  EXPECT_EQ(taken.Size(), 1u);
}

TEST(ReceiveQueue, StopWakesAWaitingConsumer) {
  CReceiveQueue queue(4);
  std::thread consumer([&] {
    CDatagramBatch taken;
    // The consumer blocks on the empty queue until Stop, and TakeAll then returns false without
    // any datagram.
    EXPECT_FALSE(queue.TakeAll(taken));
  });
  std::this_thread::sleep_for(milliseconds(5));
  queue.Stop();
  consumer.join();
  // Once stopped, the queue refuses every push.
  EXPECT_FALSE(queue.Push(QueueRecord{}));
}

}  // namespace
