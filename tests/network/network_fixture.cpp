/*
 * Sets up and tears down the network test fixture. Each test gets its own namespaced network, a
 * scratch folder and, on request, a devsim process and a device engine with its database. SetUp
 * must run before the other helpers, which use the network and the scratch folder, and StartEngine
 * must come before any store or engine query. TearDown stops the engine before releasing the store
 * it was built from.
 */
#include "network_fixture.h"

#include <cstdlib>
#include <fstream>
#include <thread>

void NetworkTest::SetUp() {
  if (!RunningAsRoot()) GTEST_SKIP() << "end-to-end network tests need root (namespaces)";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string testName = std::string(info->test_suite_name()) + "." + info->name();
  char name[16];
  // The name is e followed by the low 24 bits of the test name's hash as six hex digits; a hash
  // ending in 0x34abcd gives e34abcd.
  std::snprintf(name, sizeof name, "e%06zx", std::hash<std::string>{}(testName)&0xffffff);
  network_ = std::make_unique<TestNetwork>(name, Subnets());
  std::string error;
  ASSERT_TRUE(network_->Up(error)) << error;
  ASSERT_TRUE(network_->EnterProgramSide(error)) << error;
  // Puts the test network's interfaces on the adapter scan's include list.
  setenv("HOSTNICS_INCLUDE", network_->Include().c_str(), 1);
  scratch_ = std::filesystem::temp_directory_path() / (std::string("devsim-") + name);
  // Removes whatever an earlier run under the same name left behind.
  std::filesystem::remove_all(scratch_);
  std::filesystem::create_directories(scratch_);
}

void NetworkTest::TearDown() {
  // The engine was constructed from the store, so it is stopped and destroyed before the store.
  if (engine_) engine_->Stop();
  engine_.reset();
  store_.reset();
  devsim_.reset();
  network_.reset();
  // scratch_ is still empty when SetUp skipped early, and then nothing is removed.
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
}

void NetworkTest::StartDevsim(const std::vector<std::string>& arguments) {
  devsim_ = std::make_unique<DevsimProcess>();
  std::string error;
  ASSERT_TRUE(devsim_->Start(network_->DeviceNamespace(), arguments, error)) << error;
}

void NetworkTest::StartEngine(EngineOptions options, int retransmissionInterval,
                              int retransmissionMax) {
  store_ = std::make_unique<CSqlManagement>(scratch_ / "data.db");
  ASSERT_TRUE(store_->IsOpen());
  engine_ = std::make_unique<CDeviceEngine>(*store_, std::move(options));
  ASSERT_TRUE(engine_->Start(retransmissionInterval, retransmissionMax));
}

std::string NetworkTest::WriteDeviceFile(const std::string& text) {
  const auto path = scratch_ / "devices.ini";
  std::ofstream(path) << text;
  return path.string();
}

// done is checked at least once and then every 10 ms; the result is false only when the deadline
// passes with done still false.
bool NetworkTest::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::size_t NetworkTest::StoredCount() {
  std::vector<std::string> macs;
  // A failed read is recorded as a test failure, but the size of whatever was read is still
  // returned.
  EXPECT_TRUE(store_->GetAllMacs(macs));
  return macs.size();
}

bool NetworkTest::Stored(const std::string& mac, ap_info_stu& record) {
  // Also requires the returned record to carry the mac that was asked for.
  return store_->GetDevice(mac, record) && mac == record.mac;
}

bool NetworkTest::IsOnline(const std::string& mac, EntryState state) {
  for (const DeviceEntry& entry : engine_->OnlineDevices()) {
    // The first entry with the mac decides, and a mac that is absent counts as not online.
    if (entry.mac == mac) return entry.state == state;
  }
  return false;
}

bool NetworkTest::SearchUntilStored(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each round sends a new search and waits up to 3 seconds, so the call can run up to 3 seconds
    // past the timeout.
    engine_->SearchDevices();
    if (WaitUntil([&] { return StoredCount() >= count; }, std::chrono::seconds(3))) {
      return true;
    }
  }
  return false;
}
