// The upgrade machine second by second: the server, the sends, the end of
// phase one, "all failed", phase two's searches, the early end once every
// device has reported, and a stop, with a fake server and the engine's
// manual clock.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <mutex>

#include "model/command_payloads.h"
#include "operations/file_server.h"
#include "operations/upgrade_operation.h"
#include "tests/operations/operation_fixture.h"
#include "tests/util/temp_directory.h"
#include "util/ini_file.h"

namespace {

using Sent = std::vector<std::pair<std::string, long>>;

const std::string kFirst = "00:11:22:33:44:01";
const std::string kSecond = "00:11:22:33:44:02";
const std::string kOtherModel = "00:11:22:33:44:03";
constexpr uint16_t kModel = 3;

// Records its calls; at its start it looks at what it was given to serve.
class CFakeFileServer final : public CFileServer {
 public:
  struct Served {
    std::filesystem::path settingsFile;
    std::filesystem::path directory;
    std::string port;
    std::string address;
    std::vector<std::string> files;  // in the served folder
  };

  bool Start(const std::filesystem::path& settingsFile, int port) override {
    Served served{settingsFile,
                  ReadIniString(settingsFile, "SERVER", "Directory", "", 1023),
                  ReadIniString(settingsFile, "SERVER", "Port", "", 63),
                  ReadIniString(settingsFile, "SERVER", "Address", "", 1023),
                  {}};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(served.directory, error)) {
      served.files.push_back(entry.path().filename().string());
    }
    std::lock_guard lock(mutex_);
    calls_.push_back("start " + std::to_string(port));
    served_ = served;
    running_ = startsRunning;
    return true;
  }
  bool IsRunning() override {
    Record("check");
    return running_;
  }
  std::string FailureReason() override { return running_ ? "" : failure; }
  void Stop() override {
    Record("stop");
    running_ = false;
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  Served Last() {
    std::lock_guard lock(mutex_);
    return served_;
  }

  bool startsRunning = true;
  std::string failure = "cannot listen on UDP 10.77.0.1:69: Address already in use";

 private:
  void Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
  Served served_;
  bool running_ = false;
};

class CRecordingObserver final : public CUpgradeObserver {
 public:
  void OnServerChecked(bool running, const std::string& reason) override {
    std::lock_guard lock(mutex_);
    serverChecks_.push_back(running);
    serverReasons_.push_back(reason);
  }
  void OnProgress(const UpgradeProgress& progress) override {
    std::lock_guard lock(mutex_);
    reports_.push_back(progress);
  }
  UpgradeProgress Last() {
    std::lock_guard lock(mutex_);
    return reports_.back();
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return reports_.size();
  }
  std::vector<bool> ServerChecks() {
    std::lock_guard lock(mutex_);
    return serverChecks_;
  }
  std::vector<std::string> ServerReasons() {
    std::lock_guard lock(mutex_);
    return serverReasons_;
  }

 private:
  std::mutex mutex_;
  std::vector<UpgradeProgress> reports_;
  std::vector<bool> serverChecks_;
  std::vector<std::string> serverReasons_;
};

class Upgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    // The private folders are made below the test's own runtime folder.
    setenv("XDG_RUNTIME_DIR", runtimeDir_.path().c_str(), 1);
    request_.devices = {f.Device(kFirst, "10.77.1.1", kModel),
                        f.Device(kOtherModel, "10.77.1.3", kModel + 1),
                        f.Device(kSecond, "10.77.1.2", kModel)};
    request_.model = kModel;
    request_.firmware = firmwareDir_.Write("fw-2.1.bin", std::string(1000, 'x'));
  }
  // A run still going uses the members below: it ends before they go.
  void TearDown() override {
    f.worker.request_stop();
    if (f.worker.joinable()) f.worker.join();
  }
  void Start() {
    f.RunOnWorker([this](std::stop_token stop) {
      last_ = RunUpgrade(*f.engine, f.store, server_, request_, observer_, stop);
    });
  }
  // Moves the machine on by whole seconds and waits until it sleeps again.
  void Seconds(int count) {
    for (int i = 0; i < count; ++i) f.Advance(1000);
    f.Settle();
  }
  void Answer(const std::string& mac, const std::string& ip, uint8_t state) {
    f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgUpgradeStatus, mac, {state}), ip);
  }
  std::vector<long> SearchTimes() {
    std::vector<long> times;
    for (const SentDatagram& sent : f.transport->Sent()) {
      if (sent.search) times.push_back(sent.at.count());
    }
    return times;
  }

  // The private folders of the upgrades made so far and still there.
  std::vector<std::filesystem::path> PrivateFolders() {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(runtimeDir_.path() / APP_PROGRAM_NAME, error)) {
      folders.push_back(entry.path());
    }
    return folders;
  }

  OperationFixture f;
  TempDirectory runtimeDir_;
  TempDirectory firmwareDir_;
  CFakeFileServer server_;
  CRecordingObserver observer_;
  UpgradeRequest request_;
  UpgradeProgress last_;
};

TEST_F(Upgrade, DevicesWaitingEndPhaseOneAtOnceAndPhaseTwoSearchesThreeTimes) {
  ASSERT_TRUE(f.store.SetDeviceStatus(kFirst, kStatusUpgradeFail));
  Start();
  Seconds(2);
  EXPECT_TRUE(f.SentTo(kMsgUpgrade).empty());
  EXPECT_EQ(observer_.Last().position, 2);
  EXPECT_EQ(observer_.Last().range, 120);
  // At 3 s the server runs: only the chosen model is sent the file, a
  // stored "Upgrade fail" cleared first.
  Seconds(1);
  EXPECT_EQ(observer_.ServerChecks(), std::vector<bool>{true});
  EXPECT_EQ(f.SentTo(kMsgUpgrade), (Sent{{kFirst, 3000}, {kSecond, 3000}}));
  EXPECT_EQ(f.store.GetDeviceStatus(kFirst), kStatusOnline);
  EXPECT_EQ(f.engine->PendingCommands().size(), 2u);

  Answer(kFirst, "10.77.1.1", 0);
  Answer(kSecond, "10.77.1.2", 0);
  Seconds(1);
  EXPECT_EQ(f.SentTo(kMsgUpgradeQuery), (Sent{{kFirst, 4000}, {kSecond, 4000}}));
  UpgradeProgress now = observer_.Last();
  EXPECT_EQ(now.phase, UpgradePhase::kUpgrading);
  EXPECT_EQ(now.position, 0);
  EXPECT_EQ(now.range, 130);
  ASSERT_EQ(now.devices.size(), 2u);
  EXPECT_EQ(now.devices[0].status, kStatusUpgradeWait);

  // Phase two: searches 123, 126 and 129 s in, the end at 130 s.
  Seconds(129);
  EXPECT_EQ(SearchTimes(), (std::vector<long>{127000, 130000, 133000}));
  EXPECT_EQ(observer_.Last().position, 129);
  EXPECT_EQ(server_.Calls().back(), "check");
  f.Advance(1000);
  f.Join();
  EXPECT_EQ(last_.end, UpgradeEnd::kFinished);
  EXPECT_EQ(last_.position, 130);
  EXPECT_EQ(server_.Calls(), (std::vector<std::string>{"start 69", "check", "stop"}));
  EXPECT_TRUE(PrivateFolders().empty());
}

TEST_F(Upgrade, AllFailedEndsWithoutPhaseTwo) {
  Start();
  Seconds(3);
  Answer(kFirst, "10.77.1.1", 1);
  Answer(kSecond, "10.77.1.2", 1);
  f.Advance(1000);
  f.Join();
  EXPECT_EQ(last_.end, UpgradeEnd::kAllFailed);
  EXPECT_EQ(last_.phase, UpgradePhase::kEnded);
  EXPECT_TRUE(f.SentTo(kMsgUpgradeQuery).empty());
  EXPECT_TRUE(SearchTimes().empty());
  EXPECT_EQ(server_.Calls().back(), "stop");
}

// Each phase ends once every device in it has reported its end: a success
// at 25 s ends the run there, even though the device restarts and is stored
// "Online" again before the other one has failed.
TEST_F(Upgrade, ThePhaseEndsOnceEveryDeviceHasReportedItsEnd) {
  Start();
  Seconds(3);
  Answer(kFirst, "10.77.1.1", 0);
  Answer(kSecond, "10.77.1.2", 0);
  Seconds(1);
  ASSERT_EQ(observer_.Last().phase, UpgradePhase::kUpgrading);
  Seconds(20);
  Answer(kFirst, "10.77.1.1", 2);  // success
  Seconds(1);
  ASSERT_TRUE(f.store.SetDeviceStatus(kFirst, kStatusOnline));  // back after its restart
  Seconds(1);
  EXPECT_EQ(observer_.Last().phase, UpgradePhase::kUpgrading);
  Answer(kSecond, "10.77.1.2", 1);  // fail
  f.Advance(1000);
  f.Join();
  EXPECT_EQ(last_.end, UpgradeEnd::kFinished);
  EXPECT_EQ(last_.phase, UpgradePhase::kEnded);
  EXPECT_EQ(f.engine->Clock().Now().count(), 27000);
  EXPECT_TRUE(SearchTimes().empty());
  EXPECT_EQ(server_.Calls().back(), "stop");
  EXPECT_TRUE(PrivateFolders().empty());
}

// Devices that report their end during the transfer need no phase two, and
// one the command never reached (in no local subnet) holds nothing up.
TEST_F(Upgrade, EndsDuringTheTransferSkipPhaseTwo) {
  request_.devices.push_back(f.Device("00:11:22:33:44:09", "192.168.9.9", kModel));
  Start();
  Seconds(3);
  ASSERT_EQ(f.SentTo(kMsgUpgrade).size(), 2u);
  Answer(kFirst, "10.77.1.1", 2);
  Answer(kSecond, "10.77.1.2", 2);
  f.Advance(1000);
  f.Join();
  EXPECT_EQ(last_.end, UpgradeEnd::kFinished);
  ASSERT_EQ(last_.devices.size(), 3u);
  EXPECT_FALSE(last_.devices[2].sent);
  EXPECT_EQ(f.engine->Clock().Now().count(), 4000);
  EXPECT_TRUE(f.SentTo(kMsgUpgradeQuery).empty());
}

// A success stored from an earlier upgrade is not this one's end.
TEST_F(Upgrade, AnEarlierSuccessIsNotThisUpgradesEnd) {
  ASSERT_TRUE(f.store.SetDeviceStatus(kFirst, kStatusUpgradeSuccess));
  ASSERT_TRUE(f.store.SetDeviceStatus(kSecond, kStatusUpgradeSuccess));
  Start();
  Seconds(3 + 10);
  EXPECT_EQ(observer_.Last().end, UpgradeEnd::kRunning);
  Answer(kFirst, "10.77.1.1", 0);
  Answer(kSecond, "10.77.1.2", 0);
  Seconds(1);
  Answer(kFirst, "10.77.1.1", 2);
  Answer(kSecond, "10.77.1.2", 2);
  f.Advance(1000);
  f.Join();
  EXPECT_EQ(last_.end, UpgradeEnd::kFinished);
  EXPECT_EQ(f.engine->Clock().Now().count(), 15000);
}

TEST_F(Upgrade, WithoutAnswersPhaseOneEndsAt120AndTheTransferAt123) {
  Start();
  Seconds(3);
  // Only the first device gets as far as waiting.
  Answer(kFirst, "10.77.1.1", 0);
  Seconds(116);
  EXPECT_EQ(observer_.Last().phase, UpgradePhase::kTransfer);
  EXPECT_EQ(observer_.Last().position, 119);
  Seconds(1);
  EXPECT_EQ(observer_.Last().phase, UpgradePhase::kUpgrading);
  // The transfer, started at 3 s, reaches its limit later and asks the
  // waiting device.
  Seconds(2);
  EXPECT_TRUE(f.SentTo(kMsgUpgradeQuery).empty());
  Seconds(1);
  EXPECT_EQ(f.SentTo(kMsgUpgradeQuery), (Sent{{kFirst, 123000}}));
}

TEST_F(Upgrade, AServerThatDoesNotStartIsCheckedThreeTimesAndAStopEndsIt) {
  server_.startsRunning = false;
  Start();
  Seconds(4);
  EXPECT_TRUE(f.SentTo(kMsgUpgrade).empty());
  Seconds(1);
  // The devices are told all the same; the server's reason is passed on.
  EXPECT_EQ(observer_.ServerChecks(), std::vector<bool>{false});
  EXPECT_EQ(observer_.ServerReasons(), std::vector<std::string>{server_.failure});
  EXPECT_EQ(f.SentTo(kMsgUpgrade).size(), 2u);
  Seconds(10);
  f.worker.request_stop();
  f.Join();
  EXPECT_EQ(last_.end, UpgradeEnd::kStopped);
  EXPECT_EQ(observer_.Last().end, UpgradeEnd::kStopped);
  EXPECT_EQ(server_.Calls(),
            (std::vector<std::string>{"start 69", "check", "check", "check", "stop"}));
  EXPECT_TRUE(PrivateFolders().empty());
}

// The server is given a private folder holding the chosen file alone: a
// file beside the firmware in its own folder is not served, and the devices
// still ask for the file by its own name and size.
TEST_F(Upgrade, TheServerServesTheFileAloneFromAPrivateFolderOnTheFacingAddress) {
  firmwareDir_.Write("notes.txt", "not for the devices");
  request_.port = 16969;
  Start();
  f.Settle();
  const CFakeFileServer::Served served = server_.Last();
  ASSERT_EQ(PrivateFolders().size(), 1u);
  const std::filesystem::path folder = PrivateFolders().front();
  EXPECT_EQ(served.settingsFile.parent_path(), folder);
  EXPECT_EQ(served.directory, (folder / "firmware").string());
  EXPECT_EQ(served.files, std::vector<std::string>{"fw-2.1.bin"});
  EXPECT_EQ(served.port, "16969");
  EXPECT_EQ(served.address, "10.77.0.1");
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  Seconds(3);
  const std::vector<SentDatagram> sent = f.transport->SentOfType(kMsgUpgrade);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Payload(), *UpgradePayload("fw-2.1.bin", 1000));
  f.worker.request_stop();
  f.Join();
  EXPECT_EQ(last_.end, UpgradeEnd::kStopped);
  EXPECT_TRUE(PrivateFolders().empty());
}

// Nothing is served and nothing is sent when the file cannot be set apart, is
// empty or no device can be reached; the run says why.
TEST_F(Upgrade, WhatCannotBeServedEndsTheRunBeforeTheServerStarts) {
  struct Case {
    const char* name;
    std::filesystem::path firmware;
    std::vector<DeviceTarget> devices;
    UpgradeEnd end;
  };
  const std::vector<DeviceTarget> reachable = request_.devices;
  const std::vector<DeviceTarget> outside = {{"192.168.9.9", kFirst, kModel}};
  const Case cases[] = {
      {"missing file", firmwareDir_.path() / "gone.bin", reachable, UpgradeEnd::kNotStaged},
      {"a folder", firmwareDir_.path(), reachable, UpgradeEnd::kNotStaged},
      {"outside every subnet", request_.firmware, outside, UpgradeEnd::kUnreachable},
      {"empty file", firmwareDir_.Write("empty.bin", ""), reachable, UpgradeEnd::kEmptyFile},
  };
  f.transport->ClearSent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    request_.firmware = c.firmware;
    request_.devices = c.devices;
    const UpgradeProgress end =
        RunUpgrade(*f.engine, f.store, server_, request_, observer_, std::stop_token{});
    EXPECT_EQ(end.end, c.end);
    EXPECT_EQ(end.phase, UpgradePhase::kEnded);
    if (c.end == UpgradeEnd::kNotStaged) {
      EXPECT_NE(end.error.find(c.firmware.string()), std::string::npos) << end.error;
    }
  }
  EXPECT_TRUE(server_.Calls().empty());
  EXPECT_TRUE(f.transport->Sent().empty());
  EXPECT_TRUE(PrivateFolders().empty());
}

}  // namespace
