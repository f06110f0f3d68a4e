// The program's private runtime folder: the session's when it has one, else
// a folder under the temporary directory whose name anyone can guess, so one
// that is used only when it is the user's own, private folder, and is never
// taken over or changed otherwise; and the instance lock that lives in it and
// leaves nothing behind.

#include "util/runtime_directory.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/util/temp_directory.h"
#include "util/single_instance.h"

namespace {

namespace fs = std::filesystem;

// Each test runs with XDG_RUNTIME_DIR unset and TMPDIR pointed at its own temporary folder, so the
// fallback folder is made there. Both variables are saved first and put back afterwards.
class RuntimeDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    Save("XDG_RUNTIME_DIR", savedRuntime_);
    Save("TMPDIR", savedTemporary_);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
  }
  void TearDown() override {
    Restore("XDG_RUNTIME_DIR", savedRuntime_);
    Restore("TMPDIR", savedTemporary_);
  }

  // The folder the code is expected to fall back to is TMPDIR/<program>-<euid>; for effective user
  // 1000 its name ends in "-1000".
  fs::path Fallback() const {
    return temp_.path() / (std::string(APP_PROGRAM_NAME) + "-" + std::to_string(::geteuid()));
  }

  // Leaves saved empty when the variable is unset, so that Restore then unsets it.
  static void Save(const char* name, std::optional<std::string>& saved) {
    if (const char* value = std::getenv(name)) saved = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    saved ? ::setenv(name, saved->c_str(), 1) : ::unsetenv(name);
  }

  // Uses lstat, not stat, so a link is described as itself and not as its target. The link case
  // relies on this to see that nothing was replaced.
  static struct stat StatOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
  }

  TempDirectory temp_;
  std::optional<std::string> savedRuntime_;
  std::optional<std::string> savedTemporary_;
};

TEST_F(RuntimeDirectory, TheSessionFolderIsUsedOnlyWhenItIsTheUsersOwn) {
  fs::create_directory(temp_.path() / "session");
  ::setenv("XDG_RUNTIME_DIR", (temp_.path() / "session").c_str(), 1);
  EXPECT_EQ(PrivateRuntimeDirectory(), temp_.path() / "session" / APP_PROGRAM_NAME);
  // A relative or missing folder is no session folder.
  for (const char* value : {"session", "/nonexistent-runtime-folder"}) {
    ::setenv("XDG_RUNTIME_DIR", value, 1);
    EXPECT_EQ(PrivateRuntimeDirectory(), Fallback()) << value;
  }
  // Handing a folder to another user needs chown, and chown needs root, so without root the rest
  // of the test is skipped.
  if (::geteuid() != 0) return;
  // Giving the session folder to another uid makes it no longer the user's own, so it must be
  // passed over.
  ASSERT_EQ(::chown((temp_.path() / "session").c_str(), 65534, 65534), 0);
  ::setenv("XDG_RUNTIME_DIR", (temp_.path() / "session").c_str(), 1);
  EXPECT_EQ(PrivateRuntimeDirectory(), Fallback()) << "another user's session folder was used";
}

TEST_F(RuntimeDirectory, WithoutASessionFolderAPrivateFolderIsMade) {
  std::string error;
  ASSERT_EQ(PrivateRuntimeDirectory(&error), Fallback()) << error;
  const struct stat info = StatOf(Fallback());
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  // Made once, then found again.
  EXPECT_EQ(PrivateRuntimeDirectory(&error), Fallback()) << error;
  // Once empty, the folder is removed.
  RemovePrivateRuntimeDirectoryIfEmpty();
  EXPECT_FALSE(fs::exists(Fallback()));
}

// label picks what Prepare puts in place, and needsRoot marks the case that must chown to another
// user. reason is the text expected after the quoted path in the error.
struct UntrustedCase {
  const char* label;
  bool needsRoot;
  const char* reason;
};

class UntrustedFolder : public RuntimeDirectory,
                        public ::testing::WithParamInterface<UntrustedCase> {
 protected:
  // Puts what the case names where the private folder would go.
  void Prepare(const std::string& label) {
    const fs::path at = Fallback();
    if (label == "AnotherUsersFolder") {
      fs::create_directory(at);
      fs::permissions(at, fs::perms::owner_all);
      ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
    } else if (label == "ALinkToAFolderOfOurs") {
      fs::create_directory(temp_.path() / "ours");
      fs::permissions(temp_.path() / "ours", fs::perms::owner_all);
      fs::create_directory_symlink(temp_.path() / "ours", at);
    } else if (label == "OurFolderOpenToOthers") {
      fs::create_directory(at);
      // Others may read and enter this folder, which is enough for it to be refused.
      fs::permissions(at, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    } else if (label == "AFile") {
      temp_.Write(at.filename(), "not a folder");
    }
  }
};

TEST_P(UntrustedFolder, IsNeitherUsedNorChangedAndTheReasonSaysWhatToDo) {
  const UntrustedCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's folder";
  Prepare(c.label);
  // The state before the call, compared at the end to show that the path was neither replaced nor
  // changed.
  const struct stat before = StatOf(Fallback());
  std::string error;
  EXPECT_EQ(PrivateRuntimeDirectory(&error), std::nullopt);
  // The error quotes the path, gives the case's reason after it, and advises setting
  // XDG_RUNTIME_DIR.
  EXPECT_NE(error.find("\"" + Fallback().string() + "\" " + c.reason), std::string::npos) << error;
  EXPECT_NE(error.find("set XDG_RUNTIME_DIR to a folder of your own"), std::string::npos) << error;

  // The instance lock cannot be had either, and says the same.
  const CSingleInstanceLock lock("runtime-test-lock");
  // The lock needs the same folder, so it fails with the very same error.
  EXPECT_EQ(lock.state(), CSingleInstanceLock::State::kFailed);
  EXPECT_EQ(lock.Error(), error);
  // Cleanup must neither remove nor alter a folder that was refused.
  RemovePrivateRuntimeDirectoryIfEmpty();

  const struct stat after = StatOf(Fallback());
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  // The same inode means the entry was not swapped for a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedFolder,
    ::testing::Values(UntrustedCase{"AnotherUsersFolder", true, "belongs to another user"},
                      UntrustedCase{"ALinkToAFolderOfOurs", false, "is not a folder"},
                      UntrustedCase{"OurFolderOpenToOthers", false,
                                    "may be entered by other users"},
                      UntrustedCase{"AFile", false, "is not a folder"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(RuntimeDirectory, TheLockLeavesNothingBehind) {
  // The lock file lives directly in the fallback folder, under the name it is given.
  const fs::path path = CSingleInstanceLock::LockPath("runtime-test-lock");
  EXPECT_EQ(path, Fallback() / "runtime-test-lock");
  {
    const CSingleInstanceLock first("runtime-test-lock");
    ASSERT_TRUE(first.IsHeld()) << first.Error();
    EXPECT_TRUE(fs::exists(path));
    const CSingleInstanceLock second("runtime-test-lock");
    // While first holds the lock, a second lock of the same name reports that the lock is held
    // elsewhere instead of failing.
    EXPECT_EQ(second.state(), CSingleInstanceLock::State::kHeldElsewhere);
  }
  // Releasing the last lock removes the lock file and the folder, which is then empty.
  EXPECT_FALSE(fs::exists(Fallback()));
  // A folder that holds more of the user's is left with it.
  fs::create_directory(Fallback(), temp_.path());
  fs::permissions(Fallback(), fs::perms::owner_all);
  temp_.Write(Fallback().filename() / "data.db", "");
  {
    const CSingleInstanceLock again("runtime-test-lock");
    EXPECT_TRUE(again.IsHeld()) << again.Error();
  }
  EXPECT_FALSE(fs::exists(path));
  // Only the lock file is removed; the folder stays because it still holds data.db.
  EXPECT_TRUE(fs::exists(Fallback() / "data.db"));
}

}  // namespace
