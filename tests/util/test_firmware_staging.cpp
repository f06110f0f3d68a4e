// The firmware staged for an upgrade: a private folder that holds the chosen
// file only, the server's settings beside it, and nothing left behind.

#include "util/firmware_staging.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

#include "tests/util/temp_directory.h"
#include "util/child_process.h"
#include "util/ini_file.h"
#include "util/process_identity.h"

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a symlink is described as itself rather than as its target.
struct stat StatOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::set<std::string> Entries(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string Setting(const CFirmwareStaging& staging, const char* key) {
  return ReadIniString(staging.SettingsFile(), "SERVER", key, "<none>", 1023);
}

// Runs `work` in a child process and returns what it returned; for steps
// that change the process's user or mounts.
std::string InChild(const std::function<std::string()>& work) {
  // The work runs in a forked child, so a user or mount change never reaches the test process. The
  // result comes back through a pipe.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "<no pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    // _exit skips the atexit handlers and stream flushes inherited from the test process, so the
    // child leaves the parent's state alone.
    const std::string result = work();
    (void)!::write(pipeFds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string result;
  char buffer[512];
  // Reads until end of file, which comes once the child exits and its write end closes, or until
  // an error. The child is then reaped so no zombie is left.
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, got);
  ::close(pipeFds[0]);
  ::waitpid(pid, nullptr, 0);
  return result;
}

// Each test gets a fresh temporary tree holding an empty runtime folder and a 300000-byte firmware
// file. A sibling file in Downloads must never be staged with it.
class FirmwareStagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    runtime_ = temp_.path() / "runtime";
    fs::create_directory(runtime_);
    firmware_ = temp_.Write("Downloads/fw-2.1.bin", std::string(300000, '\x5a'));
    temp_.Write("Downloads/private-notes.txt", "not for the devices\n");
  }

  TempDirectory temp_;
  fs::path runtime_;
  fs::path firmware_;
  // Port 16969 and two addresses, which the settings file is expected to list joined by a comma.
  CFirmwareStaging::ServerSettings settings_{16969, {"10.77.0.1", "192.168.8.2"}};
};

TEST_F(FirmwareStagingTest, OnOneFileSystemThePrivateFolderHoldsAHardLinkOfTheFileOnly) {
  // Create is given no runtime folder here and is expected to use the program's folder under
  // XDG_RUNTIME_DIR. The variable is restored, or unset if it was absent, straight after Create so
  // later tests run in the usual environment.
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  auto staged = CFirmwareStaging::Create(firmware_, settings_);
  previous != nullptr ? ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1)
                      : ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(staged) << staged.reason();
  std::unique_ptr<CFirmwareStaging> staging = std::move(*staged);

  // In the program's private runtime folder, as the scratch database is.
  EXPECT_EQ(staging->Directory().parent_path(), runtime_ / APP_PROGRAM_NAME);
  for (const fs::path& folder : {staging->Directory(), staging->ServedDirectory()}) {
    const struct stat info = StatOf(folder);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
    // Owner-only access on both folders, with no setuid, setgid or sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    EXPECT_EQ(info.st_uid, ::geteuid()) << folder;
  }
  EXPECT_EQ(Entries(staging->Directory()), (std::set<std::string>{"FileServer.ini", "firmware"}));
  EXPECT_EQ(Entries(staging->ServedDirectory()), std::set<std::string>{"fw-2.1.bin"});
  EXPECT_TRUE(staging->IsLinked());
  // Same inode as the source, so the file was hard-linked and not copied.
  EXPECT_EQ(StatOf(staging->StagedFile()).st_ino, StatOf(firmware_).st_ino);
  EXPECT_EQ(staging->FileName(), "fw-2.1.bin");
  EXPECT_EQ(staging->FileSize(), 300000u);

  EXPECT_EQ(Setting(*staging, "Directory"), staging->ServedDirectory().string());
  EXPECT_EQ(Setting(*staging, "Port"), "16969");
  EXPECT_EQ(Setting(*staging, "Address"), "10.77.0.1,192.168.8.2");

  const fs::path directory = staging->Directory();
  // Destroying the staging removes its folder. The source keeps its contents because only the link
  // was removed.
  staging.reset();
  EXPECT_FALSE(fs::exists(directory));
  EXPECT_EQ(temp_.Read("Downloads/fw-2.1.bin"), std::string(300000, '\x5a'));
}

// What an upgrade of a program that died left: its folder, and its server
// when that still runs. The next staging ends that very server (found by its
// pid file, never by name) and removes the folder; the folders of runs that
// go on are left alone.
TEST_F(FirmwareStagingTest, TheNextStagingRemovesWhatADeadRunLeft) {
  // `server` plays the file server of a run that died. `bystander` is a live process whose pid
  // turns up in a pid file with the wrong start time.
  auto server = CChildProcess::Start({"/bin/sh", "-c", "echo ready; exec sleep 60"}, "/");
  ASSERT_TRUE(server) << server.reason();
  ASSERT_EQ((*server)->ReadLine(std::chrono::seconds(10)), "ready");
  auto bystander = CChildProcess::Start({"/bin/sh", "-c", "echo ready; exec sleep 60"}, "/");
  ASSERT_TRUE(bystander) << bystander.reason();
  ASSERT_EQ((*bystander)->ReadLine(std::chrono::seconds(10)), "ready");
  const auto self = IdentifyProcess(::getpid());
  ASSERT_TRUE(self);
  // A dead owner: this process's number with another start time.
  const std::string dead = std::to_string(self->pid) + "-" + std::to_string(self->startTime + 1);
  const std::string alive = std::to_string(self->pid) + "-" + std::to_string(self->startTime);
  for (const std::string& name :
       std::vector<std::string>{"upgrade-" + dead + "-aaaaaa", "upgrade-" + dead + "-bbbbbb",
                                "upgrade-" + alive + "-cccccc", "upgrade-dddddd", "other"}) {
    fs::create_directories(runtime_ / name / "firmware");
  }
  ASSERT_TRUE(WritePidFile(runtime_ / ("upgrade-" + dead + "-aaaaaa") / "FileServer.pid",
                           (*server)->Identity()));
  // The number of a process that is not the recorded one.
  const ProcessIdentity reused{(*bystander)->Identity().pid,
                               (*bystander)->Identity().startTime + 1};
  ASSERT_TRUE(WritePidFile(runtime_ / ("upgrade-" + dead + "-bbbbbb") / "FileServer.pid", reused));
  fs::create_directories(temp_.path() / "elsewhere");
  fs::create_directory_symlink(temp_.path() / "elsewhere", runtime_ / "upgrade-link");

  auto staging = CFirmwareStaging::Create(firmware_, settings_, runtime_);
  ASSERT_TRUE(staging) << staging.reason();
  EXPECT_TRUE((*staging)->Directory().filename().string().starts_with("upgrade-" + alive + "-"))
      << (*staging)->Directory();
  // The expected set shows that both dead-run folders and the ownerless folder are gone, while the
  // live run's folder, the unrelated "other" and the symlink stay.
  EXPECT_EQ(Entries(runtime_),
            (std::set<std::string>{"upgrade-" + alive + "-cccccc", "other", "upgrade-link",
                                   (*staging)->Directory().filename().string()}));
  // Removal must not follow the upgrade-link symlink into the folder it points to.
  EXPECT_TRUE(fs::is_directory(temp_.path() / "elsewhere"));
  EXPECT_FALSE(IsRunning((*server)->Identity())) << "the dead run's server still runs";
  EXPECT_FALSE((*bystander)->HasEnded()) << "a process whose number was reused was ended";
}

// /dev/shm is used as a second file system, so a hard link cannot work and the file has to be
// copied. If it shares a device with the runtime folder, the test is skipped.
TEST_F(FirmwareStagingTest, FromAnotherFileSystemTheFileIsCopied) {
  std::string pattern = "/dev/shm/staging-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path source = fs::path(pattern) / "fw.BIN";
  std::string bytes(3 * 1024 * 1024 + 5, '\0');
  // Byte value (i*7 + i/4096) mod 256, so consecutive 4096-byte blocks differ. The size is 5 bytes
  // past 3 MiB, so the copy also has to handle a short tail.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  std::ofstream(source, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const bool sameFileSystem = StatOf(source).st_dev == StatOf(runtime_).st_dev;

  auto staged = CFirmwareStaging::Create(source, {}, runtime_);
  // The source is deleted before any check, so the staged copy must hold all of the data on its
  // own.
  fs::remove_all(pattern);
  if (sameFileSystem) GTEST_SKIP() << "/dev/shm and the temporary folder share a file system";
  ASSERT_TRUE(staged) << staged.reason();
  const std::unique_ptr<CFirmwareStaging>& staging = *staged;
  EXPECT_FALSE(staging->IsLinked());
  EXPECT_EQ(Entries(staging->ServedDirectory()), std::set<std::string>{"fw.BIN"});
  EXPECT_EQ(staging->FileSize(), bytes.size());
  std::ifstream copy(staging->StagedFile(), std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(copy), {}) == bytes);
  EXPECT_EQ(StatOf(staging->StagedFile()).st_mode & 0777, 0600u);
  // Without addresses the server serves on every address: no Address key.
  EXPECT_EQ(Setting(*staging, "Port"), "69");
  EXPECT_EQ(Setting(*staging, "Address"), "<none>");
}

// A Create call that must fail, with paths relative to the temporary folder and text the reason
// must contain.
struct RefusalCase {
  const char* label;
  const char* firmware;  // relative to the test folder
  const char* runtime;   // relative to the test folder
  CFirmwareStaging::ServerSettings settings;
  const char* error;
};

class StagingRefusal : public FirmwareStagingTest,
                       public ::testing::WithParamInterface<RefusalCase> {};

// Each case sets up a FIFO and a plain file standing where a folder should be. Every refusal must
// leave the real runtime folder empty.
TEST_P(StagingRefusal, SaysWhatFailedAndLeavesNothing) {
  const RefusalCase& c = GetParam();
  ::mkfifo((temp_.path() / "Downloads/pipe.bin").c_str(), 0600);
  temp_.Write("not-a-folder", "");
  const auto staging =
      CFirmwareStaging::Create(temp_.path() / c.firmware, c.settings, temp_.path() / c.runtime);
  EXPECT_FALSE(staging);
  EXPECT_NE(staging.reason().find(c.error), std::string::npos) << staging.reason();
  EXPECT_TRUE(fs::is_empty(runtime_));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagingRefusal,
    ::testing::Values(RefusalCase{"MissingFile",
                                  "Downloads/missing.bin",
                                  "runtime",
                                  {},
                                  "cannot open the firmware file \""},
                      RefusalCase{"Folder", "Downloads", "runtime", {}, "is a folder, not a file"},
                      RefusalCase{
                          "Fifo", "Downloads/pipe.bin", "runtime", {}, "is not a regular file"},
                      RefusalCase{"RuntimeIsAFile",
                                  "Downloads/fw-2.1.bin",
                                  "not-a-folder",
                                  {},
                                  "cannot create a private folder for the firmware in \""},
                      RefusalCase{"BadAddress",
                                  "Downloads/fw-2.1.bin",
                                  "runtime",
                                  {69, {"10.77.0.300"}},
                                  "invalid address \"10.77.0.300\""}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(FirmwareStagingTest, AnUnwritableRuntimeFolderIsAClearError) {
  // The runtime folder becomes read-only for its owner. The other changes let user 65534 walk to
  // the firmware and read it, so the only thing that can fail is creating the private folder.
  fs::permissions(temp_.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(runtime_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  fs::permissions(firmware_.parent_path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(firmware_, fs::perms::owner_read | fs::perms::others_read);
  // Root writes anywhere: the attempt runs as another user.
  const std::string error = InChild([&] {
    // As root, the attempt switches to 65534 first. If that switch fails, the empty string
    // returned makes the check below fail.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string();
    const auto staged = CFirmwareStaging::Create(firmware_, {}, runtime_);
    return staged ? std::string("staged") : staged.reason();
  });
  // The reason names the runtime folder in quotes, followed by the system's error text.
  EXPECT_EQ(error, "cannot create a private folder for the firmware in \"" + runtime_.string() +
                       "\": Permission denied");
  EXPECT_TRUE(fs::is_empty(runtime_));
}

// A small file system that runs out half-way; needs root for the mount.
struct HalfWayCase {
  const char* label;
  const char* mountOptions;
  const char* error;
};

class StagingHalfWay : public FirmwareStagingTest,
                       public ::testing::WithParamInterface<HalfWayCase> {};

TEST_P(StagingHalfWay, RemovesWhatItMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  const HalfWayCase& c = GetParam();
  const std::string result = InChild([&]() -> std::string {
    // The mount lives in the child's own mount namespace. / is made private first, so the tmpfs
    // over runtime_ is not seen outside the child, and the mount goes away when the child exits.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", runtime_.c_str(), "tmpfs", 0, c.mountOptions) != 0) {
      return "<no mount>";
    }
    const auto staged = CFirmwareStaging::Create(firmware_, settings_, runtime_);
    if (staged) return "staged";
    // " <left behind>" marks a failure that left files behind. It is checked separately from the
    // reason text.
    return staged.reason() + (fs::is_empty(runtime_) ? "" : " <left behind>");
  });
  // Without mount rights, for example inside some containers, there is nothing to test.
  if (result == "<no mount>") GTEST_SKIP() << "cannot mount a tmpfs here";
  EXPECT_NE(result.find(c.error), std::string::npos) << result;
  EXPECT_EQ(result.find("<left behind>"), std::string::npos) << result;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagingHalfWay,
    ::testing::Values(
        // The copy stops with the file system full.
        HalfWayCase{"CopyRunsOutOfSpace", "size=64k,mode=0700", "cannot copy the firmware file \""},
        // Root, the private folder, firmware/ and the copy: no inode is left
        // for the settings file.
        HalfWayCase{"SettingsCannotBeWritten", "nr_inodes=4,mode=0700",
                    "cannot write the file server's settings: cannot write beside \""}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
