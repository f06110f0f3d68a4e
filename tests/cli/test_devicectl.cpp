#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/util/temp_directory.h"
#include "util/single_instance.h"

namespace {

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs devicectl with its runtime directory (lock, database) in `dir`.
CommandResult Devicectl(const TempDirectory& dir, const std::string& args,
                        const std::string& prefix = "") {
  const std::string command = "XDG_RUNTIME_DIR='" + dir.path().string() + "' XDG_CACHE_HOME='" +
                              (dir.path() / "cache").string() + "' " + prefix + " '" +
                              DEVICECTL_PATH + "' " + args + " >'" + (dir.path() / "out").string() +
                              "' 2>'" + (dir.path() / "err").string() + "'";
  CommandResult run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = dir.Read("out");
  run.err = dir.Read("err");
  return run;
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Devicectl, BadUsageExitsWithTwoAndOneLine) {
  TempDirectory dir;
  for (const char* args :
       {"",
        "frobnicate",
        "adapters --bogus",
        "search --seconds",
        "search --seconds -1",
        "search --seconds 1x",
        "reboot",
        "reboot 00:11:22:33:44",
        "reset zz:11:22:33:44:55",
        "set-name 00:11:22:33:44:55",
        "rv-sync maybe 00:11:22:33:44:55",
        "transparent-bridge on",
        "survey 00:11:22:33:44:55 00:11:22:33:44:56",
        "set-ip 00:11:22:33:44:55 --mask 255.0.0.0",
        "set-ip 00:11:22:33:44:55 00:11:22:33:44:56 --first 10.0.0.2 --mask 255.0.0.0",
        "upgrade 00:11:22:33:44:55",
        "upgrade --file fw.Bin 00:11:22:33:44:55",
        "search --json --csv",
        "reboot 00:11:22:33:44:55 00:11:22:33:44:55",
        "configure",
        "configure 00:11:22:33:44:55 --security wpa3",
        "configure 00:11:22:33:44:55 00:11:22:33:44:56 --ip 10.77.1.9",
        "bridge 00:11:22:33:44:55",
        "bridge 00:11:22:33:44:55 --ap 06:aa:00:00:00:01 --security wep",
        "bridge 00:11:22:33:44:55 --ap 06:aa:00:00:00:01 --security wpa-psk --cipher tkip-aes",
        "bridge 00:11:22:33:44:55 --ap 06:aa:00:00:00:01 --channel 36x",
        "bridge 00:11:22:33:44:55 --ap 06:aa:00:00:00:01 --ip 10.0.0.300",
        "help frobnicate",
        "help reboot reset",
        "search --seconds 1 --seconds 2",
        "search --json --json",
        "search --show-keys",
        "search --csv --show-keys",
        "reboot 00:11:22:33:44:55 --search-seconds 0",
        "set-name 00:11:22:33:44:55 ''",
        "set-name 00:11:22:33:44:55 roof extra",
        "set-ip 00:11:22:33:44:55 --first 10.0.0.2 --last 10.0.0.9 --mask 255.0.0.0",
        "set-ip 00:11:22:33:44:55 --first 10.0.0.2 --mask 255.0.0.0 --allow-short-range",
        "configure 00:11:22:33:44:55 --ssid a --ssid b",
        "configure 00:11:22:33:44:55 --key k --key-file k.txt",
        "configure 00:11:22:33:44:55 --key - --wep-key1-file -",
        "configure 00:11:22:33:44:55 --dry-run --dry-run",
        "backup 00:11:22:33:44:55",
        "backup --out saved",
        "restore",
        "restore a.json b.json",
        "restore a.json --to 00:11:22:33:44",
        "watch 00:11:22:33:44:55",
        "watch --seconds 0",
        "watch --prometheus",
        "watch --prometheus ''"}) {
    const CommandResult run = Devicectl(dir, args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(Lines(run.err), 1) << args << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << args;
  }
}

TEST(Devicectl, EveryCommandHasHelp) {
  TempDirectory dir;
  for (const char* command :
       {"adapters", "search", "set-name", "set-ip", "reboot", "reset", "transparent-bridge",
        "rv-sync", "survey", "bridge", "upgrade", "configure", "backup", "restore", "watch"}) {
    const CommandResult run = Devicectl(dir, std::string(command) + " --help");
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_TRUE(run.out.starts_with(std::string("Usage: devicectl ") + command)) << run.out;
    const CommandResult help = Devicectl(dir, std::string("help ") + command);
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out, run.out) << command;
  }
  for (const char* args : {"--help", "help"}) {
    const CommandResult run = Devicectl(dir, args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_TRUE(run.out.starts_with("Usage: devicectl <command>")) << args;
  }
}

TEST(Devicectl, SetIpChecksTheRangeBeforeAnythingIsSent) {
  TempDirectory dir;
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--first 10.77.1.9 --last 10.77.1.2 --mask 255.255.0.0",
       "The last ip address must be higher than the first ip address!"},
      {"--first 10.77.1.2 --last 10.77.1.9 --mask 255.255.0.0 --gateway 10.78.0.1", ""},
      {"--first 10.77.1.2 --last 10.77.1.9 --mask 255.255.0.0 --dns1 10.77.300.1", ""},
      {"--first 10.77.1.2 --last 10.77.1.9 --mask 255.255.0.0 --gateway 10.77.1.2", ""},
  };
  for (const Case& c : cases) {
    const CommandResult run =
        Devicectl(dir, std::string("set-ip 00:11:22:33:44:55 00:11:22:33:44:56 ") + c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(Lines(run.err), 1) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << c.args;
  }
  // Two usable addresses (.254 and .1) for three devices.
  const CommandResult shortRange = Devicectl(
      dir,
      "set-ip 00:11:22:33:44:55 00:11:22:33:44:56 00:11:22:33:44:57 --first 10.77.1.254 --last "
      "10.77.2.1 --mask 255.255.0.0");
  EXPECT_EQ(shortRange.status, 1);
  EXPECT_EQ(shortRange.err,
            "devicectl: The range holds 2 usable addresses for 3 devices; the last 1 will not be "
            "changed. Give --allow-short-range to go on.\n");
  EXPECT_TRUE(shortRange.out.empty());
}

// Sockets of another program hold two of the device ports, in a network
// namespace of its own (so that no other test's program is in the way):
// devicectl names them instead of searching for nothing.
TEST(Devicectl, SaysWhichDevicePortsAnotherProgramHolds) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace of its own";
  TempDirectory dir;
  const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(100);
    // Open across the exec, so devicectl finds the ports held.
    for (const uint16_t port : {9785, 9788}) {
      const int fd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_port = htons(port);
      if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) _exit(101);
    }
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(102);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    execl(DEVICECTL_PATH, "devicectl", "search", "--seconds", "0", static_cast<char*>(nullptr));
    _exit(103);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(dir.Read("err"),
            "devicectl: Another program holds the device ports (UDP 9785, 9788), so this program "
            "cannot search for the devices or reach them. End that program (another copy of this "
            "program or devicectl, perhaps of another user), then try again.\n");
  EXPECT_TRUE(dir.Read("out").empty());
}

TEST(Devicectl, RefusesToRunWhileTheProgramHoldsTheLock) {
  TempDirectory dir;
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  CSingleInstanceLock program;
  unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(program.IsHeld());
  for (const char* args : {"adapters", "search --seconds 0"}) {
    const CommandResult run = Devicectl(dir, args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("running"), std::string::npos) << run.err;
  }
  // The running program's database is left alone.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / APP_PROGRAM_NAME / "data.db"));
}

TEST(Devicectl, AnEmptyFirmwareFileIsRefusedBeforeAnythingIsSent) {
  TempDirectory dir;
  dir.Write("empty.bin", "");
  const CommandResult run =
      Devicectl(dir, "upgrade --file '" + (dir.path() / "empty.bin").string() +
                         "' 00:11:22:33:44:55 --search-seconds 30");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "devicectl: The upgrade file is empty! (" +
                         (dir.path() / "empty.bin").string() + " has 0 bytes)\n");
  EXPECT_TRUE(run.out.empty());
  // Refused before the devices were looked for: no database was made.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / APP_PROGRAM_NAME));
}

// A firmware file that cannot be read is refused before the devices are
// looked for, with what is wrong with it, named as it was given.
TEST(Devicectl, AFirmwareFileThatCannotBeReadSaysWhy) {
  TempDirectory dir;
  std::filesystem::create_directories(dir.path() / "fw" / "dir.bin");
  ASSERT_EQ(mkfifo((dir.path() / "fw" / "pipe.bin").c_str(), 0600), 0);
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"fw/dir.bin", "it is a folder, not a file"},
      {"fw/missing.bin", "No such file or directory"},
      {"fw/pipe.bin", "it is not a regular file"},
  };
  for (const auto& c : cases) {
    const CommandResult run =
        Devicectl(dir, std::string("upgrade --file ") + c.file + " 00:11:22:33:44:55",
                  "env -C '" + dir.path().string() + "'");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.err,
              "devicectl: cannot read \"" + std::string(c.file) + "\": " + c.reason + "\n");
    EXPECT_TRUE(run.out.empty()) << c.file;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / APP_PROGRAM_NAME));
}

// A device store that cannot be made says why, in SQLite's words and the
// system's, and nothing runs.
TEST(Devicectl, AStoreThatCannotBeOpenedSaysWhy) {
  TempDirectory dir;
  const auto database = dir.path() / APP_PROGRAM_NAME / "data.db";
  std::filesystem::create_directories(database);
  std::filesystem::permissions(database.parent_path(), std::filesystem::perms::owner_all);
  const CommandResult run = Devicectl(dir, "search --seconds 0", "unshare --net");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "devicectl: cannot open the database \"" + database.string() +
                         "\": unable to open database file (Is a directory)\n");
  EXPECT_TRUE(run.out.empty());
}

// Without a session runtime folder, the private folder under the temporary
// directory has a name anyone can guess; one that another user made first
// is not used, and devicectl says so instead of running.
TEST(Devicectl, WithoutAPrivateFolderItSaysWhyAndRunsNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's folder";
  TempDirectory dir;
  const std::filesystem::path taken =
      dir.path() / (std::string(APP_PROGRAM_NAME) + "-" + std::to_string(geteuid()));
  std::filesystem::create_directory(taken);
  ASSERT_EQ(chown(taken.c_str(), 65534, 65534), 0);
  const CommandResult run =
      Devicectl(dir, "adapters", "env -u XDG_RUNTIME_DIR TMPDIR='" + dir.path().string() + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), 1) << run.err;
  EXPECT_NE(run.err.find("\"" + taken.string() + "\" belongs to another user"), std::string::npos)
      << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(taken));
}

// In a network namespace of its own the PC has only its loopback, which is no
// physical adapter: nothing answers a search, and both commands say why on
// stderr while their output stays what a script reads.
TEST(Devicectl, SearchInAnEmptyNetworkListsNothingAndSaysWhy) {
  if (geteuid() != 0 || std::system("command -v unshare >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root and unshare for a network namespace of its own";
  }
  TempDirectory dir;
  const std::string noCard =
      "No physical network card of this PC has an IPv4 address: searches go to 255.255.255.255 "
      "only, and no device can be configured. Virtual network cards are left out. To use one, "
      "start the program with HOSTNICS_INCLUDE=name1,name2 (the names of the cards, separated "
      "by commas).";
  // Without a route the search cannot even go out, and the warning says so.
  const std::string noAnswer =
      "devicectl: warning: the search did not go out: cannot send to 255.255.255.255: Network "
      "is unreachable\n"
      "devicectl: No device answered. Check the cable, and that no firewall blocks UDP ports "
      "9785 to 9788. " +
      noCard + "\n";

  const CommandResult json = Devicectl(dir, "search --seconds 0 --json", "unshare --net");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "[]\n");
  EXPECT_EQ(json.err, noAnswer);
  const CommandResult table = Devicectl(dir, "search --seconds 0", "unshare --net");
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("0 devices"), std::string::npos) << table.out;
  const CommandResult csv = Devicectl(dir, "search --seconds 0 --csv", "unshare --net");
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "\xEF\xBB\xBFLocation,Type,IP,MAC,OperationMode,SSID,Channel,Version,Transparent "
            "bridge,RV-SYNC,Time\r\n");
  EXPECT_EQ(csv.err, noAnswer);

  for (const char* args : {"adapters", "adapters --json"}) {
    const CommandResult adapters = Devicectl(dir, args, "unshare --net");
    EXPECT_EQ(adapters.status, 0) << args;
    EXPECT_EQ(adapters.out, std::string(args).ends_with("json") ? "[]\n" : "") << args;
    EXPECT_EQ(adapters.err, "devicectl: " + noCard + "\n") << args;
  }
}

// Starts devicectl in a network namespace of its own (nothing leaves the
// machine) with its runtime directory in `dir` and its output in files there.
pid_t StartInOwnNetwork(const TempDirectory& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"unshare", "--net", DEVICECTL_PATH});
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(Devicectl, AStopSignalEndsItAsItsNormalEndDoes) {
  if (geteuid() != 0 || std::system("command -v unshare >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root and unshare for a network namespace of its own";
  }
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    TempDirectory dir;
    const auto database = dir.path() / APP_PROGRAM_NAME / "data.db";
    const pid_t pid = StartInOwnNetwork(dir, {"search", "--seconds", "60"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(
        WaitFor([&] { return std::filesystem::exists(database); }, std::chrono::seconds(10)))
        << dir.Read("err");
    // The first search has been tried (in a namespace without a route it
    // cannot go out, and says so), so the signal meets a running search.
    ASSERT_TRUE(WaitFor(
        [&] { return dir.Read("err").find("the search did not go out") != std::string::npos; },
        std::chrono::seconds(10)))
        << dir.Read("err");
    ASSERT_EQ(kill(pid, signal), 0);
    int status = 0;
    const bool ended =
        WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(3));
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "signal " << signal;
    // The search ends early, lists what it found, cleans up and exits with
    // 130, so that a script can tell it from a complete search.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << "signal " << signal;
    EXPECT_NE(dir.Read("out").find("0 devices"), std::string::npos) << dir.Read("out");
    // A machine without a route for the broadcast adds a warning before it.
    EXPECT_TRUE(dir.Read("err").ends_with("devicectl: interrupted\n")) << dir.Read("err");
    EXPECT_FALSE(std::filesystem::exists(database)) << "signal " << signal;
  }
}

}  // namespace
