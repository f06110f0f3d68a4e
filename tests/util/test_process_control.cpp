/*
 * Checks how the program's command line is built for a rights level, and how a file's capability
 * attribute is read.
 */
#include "util/process_control.h"

#include <linux/capability.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/util/temp_directory.h"

namespace {

namespace fs = std::filesystem;

// With the caller's own rights no pkexec is needed. The line is then the absolute program path
// followed by the arguments unchanged, quotes and the empty argument included. When the test runs
// as root, binding the service port needs no pkexec either.
TEST(CommandLineWithRights, TheProgramsAbsolutePathThenItsArgumentsAsGiven) {
  TempDirectory temp;
  const fs::path program = temp.Write("FileServer", "");
  const std::vector<std::string> arguments{"--config", "a \"b\" c", ""};
  std::vector<std::string> expected{fs::absolute(program).string()};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_FALSE(NeedsPkexec(program, ProgramRights::kCaller));
  EXPECT_EQ(CommandLineWithRights(program, arguments, ProgramRights::kCaller), expected);
  if (::geteuid() == 0) {
    EXPECT_FALSE(NeedsPkexec(program, ProgramRights::kBindServicePort));
    EXPECT_EQ(CommandLineWithRights(program, arguments, ProgramRights::kBindServicePort), expected);
  }
}

TEST(HasBindServiceCapability, ReadsTheFileCapability) {
  TempDirectory temp;
  const fs::path file = temp.Write("FileServer", "");
  EXPECT_FALSE(HasBindServiceCapability(file));
  // Builds a revision-2 security.capability value with CAP_NET_BIND_SERVICE in the permitted set.
  // It counts only while the effective flag is also set. Setting the attribute needs privileges,
  // so the test is skipped when that fails.
  vfs_cap_data caps{};
  caps.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
  caps.data[0].permitted = 1u << CAP_NET_BIND_SERVICE;
  if (::setxattr(file.c_str(), "security.capability", &caps, XATTR_CAPS_SZ_2, 0) != 0) {
    GTEST_SKIP() << "cannot set file capabilities here: " << std::strerror(errno);
  }
  EXPECT_TRUE(HasBindServiceCapability(file));
  caps.magic_etc = VFS_CAP_REVISION_2;  // permitted but not effective
  ASSERT_EQ(::setxattr(file.c_str(), "security.capability", &caps, XATTR_CAPS_SZ_2, 0), 0);
  EXPECT_FALSE(HasBindServiceCapability(file));
}

}  // namespace
