// The real FileServer as the upgrade drives it: it runs once it has said
// that it listens, its own reason when it does not, its identity in the pid
// file beside its settings, and its end with Stop or with the thread that
// started it.

#include "operations/process_file_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/util/temp_directory.h"
#include "util/process_identity.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Until the server has said that it listens or has ended, it is starting.
bool HasEnded(CProcessFileServer& server) {
  return !server.IsRunning() && server.FailureReason() != "it has not said that it listens";
}

class ProcessFileServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    fs::create_directory(temp_.path() / "firmware");
    temp_.Write("firmware/fw.bin", "firmware");
  }

  fs::path Settings(uint16_t port) const {
    fs::path ini = temp_.path() / "FileServer.ini";
    std::ofstream(ini, std::ios::trunc)
        << "[SERVER]\nDirectory=firmware\nPort=" << port << "\nAddress=127.0.0.1\n";
    return ini;
  }

  fs::path PidFile() const { return temp_.path() / "FileServer.pid"; }

  // Starts `server` on a port the system chooses and keeps the one it bound.
  bool StartListening(CProcessFileServer& server) {
    if (!server.Start(Settings(0), 0)) return false;
    if (!WaitUntil([&] { return server.IsRunning() || HasEnded(server); }) || !server.IsRunning()) {
      return false;
    }
    port_ = server.BoundPort();
    return port_ != 0;
  }

  TempDirectory temp_;
  uint16_t port_ = 0;
};

TEST_F(ProcessFileServer, RunsOnceItListensAndStopLeavesNoProcess) {
  CProcessFileServer server(FILESERVER_PATH);
  ASSERT_TRUE(StartListening(server)) << server.FailureReason();
  EXPECT_EQ(server.FailureReason(), "");
  const std::optional<ProcessIdentity> recorded = ReadPidFile(PidFile());
  ASSERT_TRUE(recorded);
  EXPECT_TRUE(IsRunning(*recorded));
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(recorded->pid) + "/exe"),
            fs::path(FILESERVER_PATH));
  server.Stop();
  EXPECT_FALSE(IsRunning(*recorded));
  EXPECT_FALSE(server.IsRunning());
}

TEST_F(ProcessFileServer, ATakenPortIsNotRunningAndGivesTheServersOwnReason) {
  CProcessFileServer first(FILESERVER_PATH);
  ASSERT_TRUE(StartListening(first)) << first.FailureReason();
  CProcessFileServer second(FILESERVER_PATH);
  ASSERT_TRUE(second.Start(Settings(port_), port_));
  ASSERT_TRUE(WaitUntil([&] { return HasEnded(second); }));
  EXPECT_FALSE(second.IsRunning());
  EXPECT_EQ(second.FailureReason(),
            "cannot listen on UDP 127.0.0.1:" + std::to_string(port_) + ": Address already in use");
  EXPECT_TRUE(first.IsRunning());
}

TEST_F(ProcessFileServer, AProgramThatCannotBeStartedSaysWhy) {
  CProcessFileServer server(temp_.path() / "service" / "FileServer");
  EXPECT_FALSE(server.Start(Settings(17299), 17299));
  EXPECT_FALSE(server.IsRunning());
  EXPECT_EQ(server.FailureReason(), "cannot start " +
                                        (temp_.path() / "service/FileServer").string() +
                                        ": No such file or directory");
}

// The window runs the upgrade on a worker thread: the server goes with it,
// however the thread ends, so no server is left without its program.
TEST_F(ProcessFileServer, TheServerEndsWithTheThreadThatStartedIt) {
  CProcessFileServer server(FILESERVER_PATH);
  bool listening = false;
  std::thread([&] { listening = StartListening(server); }).join();
  ASSERT_TRUE(listening) << server.FailureReason();
  const std::optional<ProcessIdentity> recorded = ReadPidFile(PidFile());
  ASSERT_TRUE(recorded);
  EXPECT_TRUE(WaitUntil([&] { return !server.IsRunning(); }));
  EXPECT_FALSE(IsRunning(*recorded));
  EXPECT_EQ(server.FailureReason(), "it ended with status 0");
}

}  // namespace
