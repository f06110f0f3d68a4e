// FileServer in a network namespace of its own whose loopback carries 1500
// bytes a packet: a window of 4096-byte blocks cannot go out as one
// segmented send there, and must still arrive whole. Needs root.

#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "tests/fileserver/server_process.h"
#include "tests/util/temp_directory.h"

namespace {

TEST(FileServerSmallMtu, AWindowOfBlocksAboveTheMtuArrivesWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
  if (std::system("command -v atftp >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs atftp";
  ASSERT_EQ(::unshare(CLONE_NEWNET), 0);
  ASSERT_EQ(std::system("ip link set lo up mtu 1500"), 0);

  TempDirectory temp;
  std::filesystem::create_directories(temp.path() / "served");
  // A short last block ends the last window early.
  std::string firmware(300 * 1024 + 7, '\0');
  std::mt19937 random(7);
  for (char& c : firmware) c = static_cast<char>(random() & 0xff);
  temp.Write("served/fw.bin", firmware);
  ServerProcess server;
  ASSERT_TRUE(server.Start(temp.path() / "served", temp.path())) << "FileServer did not start";

  const std::string command =
      "timeout 60 atftp --option 'windowsize 16' --option 'blksize 4096' -g -r fw.bin -l " +
      (temp.path() / "copy").string() + " 127.0.0.1 " + std::to_string(server.port()) +
      " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(temp.Read("copy"), firmware);
}

}  // namespace
