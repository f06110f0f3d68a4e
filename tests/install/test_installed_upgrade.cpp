// A firmware upgrade from an installed copy by a normal user, as the package
// sets it up: the build installed into a folder, its FileServer given
// cap_net_bind_service, devicectl run as an unprivileged user against devsim
// in network namespaces, the server on port 69. The upgrade succeeds and
// leaves no process; devicectl killed with SIGKILL in the middle of an
// upgrade leaves no server two seconds later, holds no output of its caller
// open, and the next upgrade succeeds and removes what the killed one left.
// Needs root (namespaces, setcap, another user); skips without.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "model/device_text.h"
#include "sim/population.h"
#include "sim/testbed.h"
#include "tests/util/temp_directory.h"
#include "util/process_identity.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The processes whose real user is `uid`.
std::vector<pid_t> ProcessesOf(uid_t uid) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Uid:\t", 0) == 0) {
        if (line.substr(5, line.find('\t', 5) - 5) == std::to_string(uid)) {
          found.push_back(static_cast<pid_t>(std::stol(name)));
        }
        break;
      }
    }
  }
  return found;
}

// devicectl running as the test's user, its output and error in one pipe.
struct DevicectlRun {
  pid_t pid = -1;
  int output = -1;
};

class InstalledUpgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root (namespaces, setcap, another user)";
    for (const char* tool : {"setcap", "ip"}) {
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // A user of no one else: no passwd entry, no process of its own yet.
    user_ = 61000 + static_cast<uid_t>(::getpid() % 3000);
    while (!ProcessesOf(user_).empty()) ++user_;

    root_ = temp_.path();
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    const std::string install = "DESTDIR='" + root_.string() +
                                "' '" CMAKE_COMMAND "' --install '" BUILD_DIR "' --prefix /usr >'" +
                                (root_ / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << "cmake --install failed";
    const fs::path server = root_ / "usr/share/Application/service/FileServer";
    if (std::system(("setcap cap_net_bind_service=+ep '" + server.string() + "'").c_str()) != 0) {
      GTEST_SKIP() << "this file system keeps no capabilities";
    }

    // The user's own folders: its session runtime folder and its firmware.
    runtime_ = root_ / "run";
    home_ = root_ / "home";
    for (const fs::path& folder : {runtime_, home_}) {
      fs::create_directory(folder);
      fs::permissions(folder, fs::perms::owner_all);
    }
    firmware_ = home_ / "fw-4.0.bin";
    std::ofstream(firmware_, std::ios::binary) << std::string(300000, '\x4f');
    ASSERT_EQ(std::system(("chown -R " + std::to_string(user_) + ":" + std::to_string(user_) +
                           " '" + runtime_.string() + "' '" + home_.string() + "'")
                              .c_str()),
              0);

    std::string error;
    network_ = std::make_unique<TestNetwork>("instup", std::vector<std::string>{"10.77"});
    ASSERT_TRUE(network_->Up(error) && network_->EnterProgramSide(error)) << error;
    const fs::path devices = root_ / "devices.ini";
    std::ofstream(devices) << "[device]\nmodel = 3\n";
    std::vector<SimDevice> simulated;
    ASSERT_TRUE(LoadPopulationFile(devices, PopulationPlan{}, simulated, error)) << error;
    mac_ = MacAddressText(simulated.at(0).mac);
    devsim_ = std::make_unique<DevsimProcess>();
    ASSERT_TRUE(devsim_->Start(
        network_->DeviceNamespace(),
        {"--file", devices.string(), "--upgrade-time", "3000", "--restart-time", "300", "--log"},
        error))
        << error;
  }

  void TearDown() override {
    for (pid_t pid : ProcessesOf(user_)) ::kill(pid, SIGKILL);
    devsim_.reset();
    network_.reset();
  }

  // Starts the installed devicectl as the user: `upgrade` of the device.
  DevicectlRun StartUpgrade() {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    const std::string program = (root_ / "usr/bin/devicectl").string();
    std::vector<std::string> args = {
        program, "upgrade",           "--file", firmware_.string(), mac_, "--transfer-seconds",
        "30",    "--upgrade-seconds", "40"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string runtime = "XDG_RUNTIME_DIR=" + runtime_.string();
    const std::string include = "HOSTNICS_INCLUDE=" + network_->Include();
    std::vector<char*> environment = {const_cast<char*>(runtime.c_str()),
                                      const_cast<char*>(include.c_str()),
                                      const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::dup2(pipeFds[1], STDOUT_FILENO) < 0 || ::dup2(pipeFds[1], STDERR_FILENO) < 0 ||
          ::setgroups(0, nullptr) != 0 || ::setgid(user_) != 0 || ::setuid(user_) != 0) {
        ::_exit(126);
      }
      ::execve(argv[0], argv.data(), environment.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
  }

  // Reads the run's output until its end; false when it did not end in time
  // (something still holds the pipe open).
  static bool ReadToEnd(const DevicectlRun& run, std::string& text,
                        std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd watch{run.output, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
        return false;
      }
      char buffer[4096];
      const ssize_t got = ::read(run.output, buffer, sizeof buffer);
      if (got <= 0) return true;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // Runs a whole upgrade; true when devicectl reported success.
  bool UpgradeSucceeds(std::string& text) {
    const DevicectlRun run = StartUpgrade();
    if (run.pid < 0) return false;
    const bool ended = ReadToEnd(run, text, 150s);
    ::close(run.output);
    int status = -1;
    if (!ended) ::kill(run.pid, SIGKILL);
    ::waitpid(run.pid, &status, 0);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           text.find(mac_ + "  Upgrade success") != std::string::npos;
  }

  std::vector<fs::path> UpgradeFolders() const {
    std::vector<fs::path> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runtime_ / APP_PROGRAM_NAME, error)) {
      if (entry.path().filename().string().starts_with("upgrade-")) folders.push_back(entry.path());
    }
    return folders;
  }

  std::string Shown() { return devsim_->Control("show " + mac_); }
  // Fetching or installing firmware ("upgrade=N" counts the commands).
  bool DeviceIsUpgrading() {
    const std::string shown = Shown();
    return shown.find(" upgrade=fetching") != std::string::npos ||
           shown.find(" upgrade=installing") != std::string::npos;
  }
  bool DeviceIsIdle() {
    return !DeviceIsUpgrading() && Shown().find(" restarting=") == std::string::npos;
  }
  std::string DevsimLog() {
    std::string log;
    for (const std::string& line : devsim_->TakeLog()) log += line + "\n";
    return log;
  }

  TempDirectory temp_;
  fs::path root_, runtime_, home_, firmware_;
  uid_t user_ = 0;
  std::string mac_;
  std::unique_ptr<TestNetwork> network_;
  std::unique_ptr<DevsimProcess> devsim_;
};

TEST_F(InstalledUpgrade, ANormalUserUpgradesAndNothingIsLeftRunning) {
  std::string text;
  ASSERT_TRUE(UpgradeSucceeds(text)) << text << DevsimLog();
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(user_).empty(); }, 2s))
      << "left running after the upgrade: " << ProcessesOf(user_).size() << " processes";
  EXPECT_TRUE(UpgradeFolders().empty());

  // Killed in the middle of an upgrade, once the device was told.
  ASSERT_TRUE(WaitUntil([&] { return DeviceIsIdle(); }, 20s));
  const DevicectlRun killed = StartUpgrade();
  ASSERT_GT(killed.pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return DeviceIsUpgrading(); }, 60s)) << DevsimLog();
  ASSERT_EQ(UpgradeFolders().size(), 1u);
  const std::optional<ProcessIdentity> server =
      ReadPidFile(UpgradeFolders().front() / "FileServer.pid");
  ASSERT_TRUE(server);
  EXPECT_TRUE(IsRunning(*server));
  ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
  ASSERT_EQ(::waitpid(killed.pid, nullptr, 0), killed.pid);
  EXPECT_TRUE(WaitUntil([&] { return !IsRunning(*server) && ProcessesOf(user_).empty(); }, 2s))
      << "the server outlived devicectl";
  // Nothing of the killed run holds its caller's output open.
  std::string output;
  EXPECT_TRUE(ReadToEnd(killed, output, 2s)) << output;
  ::close(killed.output);

  // Once the device is done with the upgrade that was cut short, the next
  // upgrade finds port 69 free and removes what the killed one left.
  ASSERT_TRUE(WaitUntil([&] { return DeviceIsIdle(); }, 20s));
  text.clear();
  EXPECT_TRUE(UpgradeSucceeds(text)) << text << DevsimLog();
  EXPECT_TRUE(UpgradeFolders().empty());
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(user_).empty(); }, 2s));
  std::error_code error;
  EXPECT_TRUE(fs::is_empty(runtime_, error)) << "the runtime folder keeps what a run made";
}

}  // namespace
