// The FileServer program end to end over loopback, against the real clients
// from Debian and against hand-made packets.

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "fileserver/tftp_request.h"
#include "tests/fileserver/packet_bytes.h"
#include "tests/fileserver/server_process.h"
#include "tests/fileserver/udp_client.h"
#include "tests/util/temp_directory.h"
#include "util/child_process.h"
#include "util/file_server_ready.h"
#include "util/firmware_staging.h"
#include "util/ini_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Asks the shell whether the tool is on PATH, so that tests needing a client skip rather than
// fail.
bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The shell command runs under timeout 60 with all its output discarded, so a hung client ends
// instead of stalling the suite. The result is system()'s raw wait status, so only 0 means
// success.
int RunCommand(const std::string& command) {
  return std::system(("timeout 60 " + command + " >/dev/null 2>&1").c_str());
}

// A fixed seed gives the same bytes on every run, so a mismatch can be reproduced. Each byte takes
// the low 8 bits of one draw.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xff);
  return out;
}

// Each test gets its own temporary folder holding served/ (fw.bin, notes.txt and an empty sub/)
// and outside.txt just outside it. A server is started on a system-chosen loopback port and serves
// served/.
class FileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    served_ = temp_.path() / "served";
    fs::create_directories(served_ / "sub");
    // 1 MiB plus one byte is 2049 blocks of 512 bytes, the last holding one byte, so a transfer
    // must go past an exact multiple of the block size.
    firmware_ = RandomBytes(1024 * 1024 + 1, 1);
    temp_.Write("served/fw.bin", firmware_);
    temp_.Write("served/notes.txt", "line one\nline two\n\nlast line\n");
    // This file lies beside the served folder, as a target for the refusal cases that try to leave
    // it.
    temp_.Write("outside.txt", "secret\n");
    // A fatal failure in SetUp keeps the test body from running when the server gave no ready
    // line.
    ASSERT_TRUE(server_.Start(served_, temp_.path())) << "FileServer did not start";
  }

  std::string Url(const std::string& name) const {
    return "tftp://127.0.0.1:" + std::to_string(server_.port()) + "/" + name;
  }
  std::string Port() const { return std::to_string(server_.port()); }
  fs::path Out(const std::string& name) const { return temp_.path() / name; }
  std::string ReadOut(const std::string& name) const { return temp_.Read(name); }

  // Sends one datagram to the server's port; the first answer, if any.
  std::optional<Datagram> Ask(const std::vector<std::byte>& packet) const {
    // A fresh client for each call, so each answer comes back to its own socket.
    UdpClient client;
    client.SendTo(server_.port(), packet);
    return client.Receive();
  }

  TempDirectory temp_;
  fs::path served_;
  std::string firmware_;
  ServerProcess server_;
};

struct ClientCase {
  const char* label;
  const char* tool;
  // %u: URL of fw.bin, %p: port, %o: output file, %f: served file name
  const char* command;
  const char* file;
};

class RealClientTest : public FileServerTest, public ::testing::WithParamInterface<ClientCase> {};

// Replaces every occurrence of each key. The replaced length is fixed at 2, so every key must be
// two characters, like %u. A value must not contain the key it replaces, since each search starts
// again from the front.
std::string Expand(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, 2, value);
  }
  return text;
}

// The copy is compared with the served file itself, byte for byte.
TEST_P(RealClientTest, FetchesAByteIdenticalCopy) {
  const ClientCase& c = GetParam();
  if (!HaveTool(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
  const std::string command =
      Expand(c.command,
             {{"%u", Url(c.file)}, {"%p", Port()}, {"%o", Out("copy").string()}, {"%f", c.file}});
  ASSERT_EQ(RunCommand(command), 0) << command;
  // temp_.Read is used rather than firmware_ because one case fetches notes.txt.
  EXPECT_EQ(ReadOut("copy"), temp_.Read(fs::path("served") / c.file));
}

// Each row's label becomes its test name. The rows cover default options, block sizes 1468 and
// 65464 (the largest the TFTP block-size option allows), no options at all, binary and netascii
// modes in tftp, and windowed transfers in atftp.
INSTANTIATE_TEST_SUITE_P(
    Clients, RealClientTest,
    ::testing::Values(
        ClientCase{"Curl", "curl", "curl -sf -o %o %u", "fw.bin"},
        ClientCase{"CurlBlksize1468", "curl", "curl -sf --tftp-blksize 1468 -o %o %u", "fw.bin"},
        ClientCase{"CurlBlksize65464", "curl", "curl -sf --tftp-blksize 65464 -o %o %u", "fw.bin"},
        ClientCase{"CurlWithoutOptions", "curl", "curl -sf --tftp-no-options -o %o %u", "fw.bin"},
        ClientCase{"TftpHpa", "tftp", "tftp -m binary 127.0.0.1 %p -c get %f %o", "fw.bin"},
        ClientCase{"TftpHpaNetascii", "tftp", "tftp -m ascii 127.0.0.1 %p -c get %f %o",
                   "notes.txt"},
        ClientCase{"AtftpWindowsize16", "atftp",
                   "atftp --option 'windowsize 16' -g -r %f -l %o 127.0.0.1 %p", "fw.bin"},
        ClientCase{"AtftpWindowsize8Blksize1468", "atftp",
                   "atftp --option 'windowsize 8' --option 'blksize 1468' -g -r %f -l %o "
                   "127.0.0.1 %p",
                   "fw.bin"},
        // A window larger than the 64 KiB one send may carry goes out in parts.
        ClientCase{"AtftpWindowsize16Blksize4096", "atftp",
                   "atftp --option 'windowsize 16' --option 'blksize 4096' -g -r %f -l %o "
                   "127.0.0.1 %p",
                   "fw.bin"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(FileServerTest, LargeFileRollsBlockNumbersOverWith512ByteBlocks) {
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  // 65536 blocks of 512 bytes are 32 MiB: this file needs block numbers past 65535.
  const std::string big = RandomBytes(33 * 1024 * 1024 + 77, 2);
  temp_.Write("served/big.bin", big);
  ASSERT_EQ(RunCommand("curl -sf -o " + Out("big").string() + " " + Url("big.bin")), 0);
  // Comparing with == inside EXPECT_TRUE keeps 33 MiB strings out of any failure message.
  EXPECT_TRUE(ReadOut("big") == big);
}

TEST_F(FileServerTest, TenFetchesAtOnce) {
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  std::string script;
  for (int i = 0; i < 10; ++i) {
    // Even-numbered fetches use the default 512-byte blocks and odd ones use 1468.
    const std::string blksize = i % 2 == 0 ? "" : " --tftp-blksize 1468";
    script += "curl -sf" + blksize + " -o " + Out("copy" + std::to_string(i)).string() + " " +
              Url("fw.bin") + " & ";
  }
  script += "wait";
  // A bare wait returns 0 whatever the fetches returned, so success is judged by the ten copies
  // below. timeout bounds the whole batch to 60 s.
  ASSERT_EQ(std::system(("timeout 60 sh -c '" + script + "'").c_str()), 0);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(ReadOut("copy" + std::to_string(i)) == firmware_) << i;
  // Stop waits for the server to exit, so the log is complete before it is counted.
  server_.Stop();
  std::istringstream log(server_.Log());
  int sent = 0;
  // Only lines reporting fw.bin's full size as sent are counted; ten fetches must give ten such
  // lines.
  for (std::string line; std::getline(log, line);) {
    if (line.find("\"fw.bin\" 1048577 bytes") != std::string::npos &&
        line.find(", sent") != std::string::npos) {
      ++sent;
    }
  }
  EXPECT_EQ(sent, 10) << server_.Log();
}

TEST_F(FileServerTest, AStalledTransferHoldsUpNeitherOtherTransfersNorTheServersEnd) {
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  // A client that never acknowledges the option answer: with a time-out of
  // 255 s its transfer would run for half an hour.
  UdpClient stalled;
  // Asking for a 255 s time-out, the client receives the option acknowledgement and then never
  // sends ACK 0.
  stalled.SendTo(server_.port(), Request(1, "fw.bin", "octet", {"timeout", "255"}));
  const auto optionAck = stalled.Receive();
  ASSERT_TRUE(optionAck);
  ASSERT_EQ(U16At(optionAck->bytes, 0), static_cast<uint16_t>(TftpOpcode::kOptionAck));

  // While that transfer waits, a whole fetch by curl still completes.
  ASSERT_EQ(RunCommand("curl -sf -o " + Out("copy").string() + " " + Url("fw.bin")), 0);
  EXPECT_TRUE(ReadOut("copy") == firmware_);

  // Ending the server ends the stalled transfer with it, at once.
  ASSERT_TRUE(server_.StopWithin(10s)) << "a waiting transfer held the server up";
  EXPECT_TRUE(WIFEXITED(server_.ExitStatus()) && WEXITSTATUS(server_.ExitStatus()) == 0);
  const std::string log = server_.Log();
  // Exactly one line, for curl's completed fetch; the stalled transfer ended at shutdown leaves no
  // line.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("\"fw.bin\" 1048577 bytes in "), std::string::npos) << log;
}

struct RefusalCase {
  const char* label;
  std::vector<std::byte> packet;
  TftpErrorCode code;
};

// Adds the paths that must be refused even though they lie in the served folder.
class RefusalTest : public FileServerTest, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  void SetUp() override {
    FileServerTest::SetUp();
    // A relative link that climbs out of served/ to outside.txt.
    fs::create_symlink("../outside.txt", served_ / "link-out");
    fs::create_symlink("/etc/passwd", served_ / "link-absolute");
    // A FIFO is not a regular file and must be refused like the directory sub.
    ASSERT_EQ(::mkfifo((served_ / "fifo").c_str(), 0600), 0);
  }
};

TEST_P(RefusalTest, AnswersWithTheRightError) {
  // An absolute name is only known once the folder exists.
  std::vector<std::byte> packet = GetParam().packet;
  // The AbsoluteName row holds an empty packet and is matched by its label.
  if (std::string(GetParam().label) == "AbsoluteName") {
    packet = Request(1, (temp_.path() / "outside.txt").string(), "octet");
  }
  const auto answer = Ask(packet);
  ASSERT_TRUE(answer) << "no answer";
  // The least an error can be: a 2-byte opcode, a 2-byte code and the message's terminating zero,
  // 5 bytes.
  ASSERT_GE(answer->bytes.size(), 5u);
  EXPECT_EQ(U16At(answer->bytes, 0), static_cast<uint16_t>(TftpOpcode::kError));
  EXPECT_EQ(U16At(answer->bytes, 2), static_cast<uint16_t>(GetParam().code));
  EXPECT_EQ(answer->bytes.back(), std::byte{0});
  // Each answer comes from a fresh transfer ID, as a transfer would.
  EXPECT_NE(answer->fromPort, server_.port());
}

// Escaping by .. (even after a subfolder), absolute names, links that leave the folder, a
// directory and a FIFO are all access violations. A missing file is "file not found". Mode mail, a
// request without its terminating zero and an ACK sent to the listening port are illegal
// operations. A block size of 4 is below the option's minimum of 8 and is refused as an option.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"WriteRequest", Request(2, "fw.bin", "octet"), TftpErrorCode::kAccessViolation},
        RefusalCase{"ParentSegment", Request(1, "../outside.txt", "octet"),
                    TftpErrorCode::kAccessViolation},
        RefusalCase{"ParentSegmentInside", Request(1, "sub/../../outside.txt", "octet"),
                    TftpErrorCode::kAccessViolation},
        RefusalCase{"AbsoluteName", {}, TftpErrorCode::kAccessViolation},
        RefusalCase{"SymlinkOut", Request(1, "link-out", "octet"), TftpErrorCode::kAccessViolation},
        RefusalCase{"AbsoluteSymlink", Request(1, "link-absolute", "octet"),
                    TftpErrorCode::kAccessViolation},
        RefusalCase{"Directory", Request(1, "sub", "octet"), TftpErrorCode::kAccessViolation},
        RefusalCase{"Fifo", Request(1, "fifo", "octet"), TftpErrorCode::kAccessViolation},
        RefusalCase{"Missing", Request(1, "missing.bin", "octet"), TftpErrorCode::kFileNotFound},
        RefusalCase{"MailMode", Request(1, "fw.bin", "mail"), TftpErrorCode::kIllegalOperation},
        RefusalCase{"Unterminated", Bytes(std::string("\0\1fw.bin", 8)),
                    TftpErrorCode::kIllegalOperation},
        RefusalCase{"AckToTheServerPort", Ack(1), TftpErrorCode::kIllegalOperation},
        RefusalCase{"BlksizeTooSmall", Request(1, "fw.bin", "octet", {"blksize", "4"}),
                    TftpErrorCode::kOptionRefused}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(FileServerTest, SymlinkThatStaysInsideIsServed) {
  // A link to a file inside served/ is followed.
  fs::create_symlink("fw.bin", served_ / "latest.bin");
  const auto answer = Ask(Request(1, "latest.bin", "octet"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(U16At(answer->bytes, 0), static_cast<uint16_t>(TftpOpcode::kData));
  // Bytes 0-1 are the opcode and 2-3 the block number; the data follows.
  EXPECT_EQ(Text(std::span(answer->bytes).subspan(4)), firmware_.substr(0, 512));
}

TEST_F(FileServerTest, StrangerOnATransferPortGetsError5AndTheTransferGoesOn) {
  UdpClient client;
  client.SendTo(server_.port(), Request(1, "fw.bin", "octet"));
  const auto first = client.Receive();
  ASSERT_TRUE(first);
  // The first DATA packet is block 1, sent from a new transfer port.
  ASSERT_EQ(U16At(first->bytes, 2), 1);

  // A second socket, and so a different source port, writes to the transfer port.
  UdpClient stranger;
  stranger.SendTo(first->fromPort, Ack(1));
  const auto refused = stranger.Receive();
  ASSERT_TRUE(refused);
  EXPECT_EQ(U16At(refused->bytes, 0), static_cast<uint16_t>(TftpOpcode::kError));
  EXPECT_EQ(U16At(refused->bytes, 2), static_cast<uint16_t>(TftpErrorCode::kUnknownTransferId));

  // The real client's ACK 1 still gets block 2, the next 512 bytes of the file.
  client.SendTo(first->fromPort, Ack(1));
  const auto second = client.Receive();
  ASSERT_TRUE(second);
  EXPECT_EQ(U16At(second->bytes, 0), static_cast<uint16_t>(TftpOpcode::kData));
  EXPECT_EQ(U16At(second->bytes, 2), 2);
  EXPECT_EQ(Text(std::span(second->bytes).subspan(4)), firmware_.substr(512, 512));
}

TEST_F(FileServerTest, ARepeatedRequestIsIgnoredUntilTheClientAnswered) {
  UdpClient client;
  client.SendTo(server_.port(), Request(1, "fw.bin", "octet"));
  const auto first = client.Receive();
  ASSERT_TRUE(first);
  // The same request from the same port while block 1 waits for its ACK; no new transfer answers
  // within 300 ms.
  client.SendTo(server_.port(), Request(1, "fw.bin", "octet"));
  EXPECT_FALSE(client.Receive(300)) << "a retransmitted request started a second transfer";
  // A stray packet to the server's port is refused without touching the transfer.
  client.SendTo(server_.port(), Ack(1));
  const auto stray = client.Receive();
  ASSERT_TRUE(stray);
  EXPECT_EQ(U16At(stray->bytes, 2), static_cast<uint16_t>(TftpErrorCode::kIllegalOperation));

  // Once the client moved on, the same request from the same port is a new fetch.
  client.SendTo(first->fromPort, Ack(1));
  const auto second = client.Receive();
  ASSERT_TRUE(second);
  EXPECT_EQ(U16At(second->bytes, 2), 2);
  // A second stray packet gets its error and must leave the running transfer alone.
  client.SendTo(server_.port(), Ack(1));
  ASSERT_TRUE(client.Receive());
  client.SendTo(second->fromPort, Ack(2));
  const auto third = client.Receive();
  ASSERT_TRUE(third);
  EXPECT_EQ(U16At(third->bytes, 2), 3) << "a stray packet ended the transfer";
  // A new request while the transfer waits on block 3 replaces it. The answer comes from a new
  // transfer port with block 1 of notes.txt, which fits in one block at 29 bytes.
  client.SendTo(server_.port(), Request(1, "notes.txt", "octet"));
  const auto restart = client.Receive();
  ASSERT_TRUE(restart);
  EXPECT_NE(restart->fromPort, first->fromPort);
  EXPECT_EQ(U16At(restart->bytes, 2), 1);
  EXPECT_EQ(Text(std::span(restart->bytes).subspan(4)), temp_.Read("served/notes.txt"));
  server_.Stop();
  // 1024 bytes: blocks 1 and 2 were acknowledged, block 3 was not.
  EXPECT_NE(server_.Log().find("\"fw.bin\" 1024 bytes in "), std::string::npos) << server_.Log();
  EXPECT_NE(server_.Log().find("failed: replaced by a new request from the client"),
            std::string::npos)
      << server_.Log();
}

TEST_F(FileServerTest, RetransmitsAnUnansweredBlock) {
  UdpClient client;
  // A 1 s time-out, so a lost block is resent quickly.
  client.SendTo(server_.port(), Request(1, "fw.bin", "octet", {"timeout", "1"}));
  const auto optionAck = client.Receive();
  ASSERT_TRUE(optionAck);
  // The option acknowledgement is opcode 6, then the accepted option and its value, each ending in
  // a zero byte: 2 + 8 + 2 = 12 bytes.
  EXPECT_EQ(Text(optionAck->bytes), std::string("\0\6timeout\0001\0", 12));
  client.SendTo(optionAck->fromPort, Ack(0));
  const auto first = client.Receive();
  // Waiting up to 3000 ms, three times the requested time-out, the unacknowledged block must come
  // again unchanged.
  const auto again = client.Receive(3000);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(again->bytes, first->bytes);
}

TEST_F(FileServerTest, GarbageNeverStopsTheServer) {
  // A fixed seed, so a packet that stops the server can be sent again.
  std::mt19937 random(7);
  UdpClient client;
  // A transfer port too, so that garbage also reaches a running transfer.
  client.SendTo(server_.port(), Request(1, "fw.bin", "octet"));
  const auto first = client.Receive();
  ASSERT_TRUE(first);
  for (int i = 0; i < 2000; ++i) {
    // Lengths from 0 to 699 bytes.
    std::vector<std::byte> junk(random() % 700);
    for (std::byte& b : junk) b = static_cast<std::byte>(random() & 0xff);
    // Most packets start like a request so that they reach the option parser.
    if (junk.size() >= 2 && i % 2 == 0) junk[0] = std::byte{0}, junk[1] = std::byte{1};
    // A new socket for each packet, so packets reach the transfer port from unknown ports.
    UdpClient sender;
    // Every tenth packet goes to the transfer port, the rest to the listening port.
    sender.SendTo(i % 10 == 0 ? first->fromPort : server_.port(), junk);
  }
  // The garbage has been sent either way; curl is needed only to show that the server still
  // serves.
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  ASSERT_EQ(RunCommand("curl -sf -o " + Out("copy").string() + " " + Url("fw.bin")), 0);
  EXPECT_TRUE(ReadOut("copy") == firmware_);
}

TEST_F(FileServerTest, LogsOneLinePerTransfer) {
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  ASSERT_EQ(RunCommand("curl -sf -o " + Out("copy").string() + " " + Url("fw.bin")), 0);
  server_.Stop();
  const std::string log = server_.Log();
  std::istringstream lines(log);
  int fetches = 0;
  for (std::string line; std::getline(lines, line);) {
    // Each line names the client's loopback address and port, the file and its full size.
    EXPECT_NE(line.find("127.0.0.1:"), std::string::npos) << line;
    EXPECT_NE(line.find("\"fw.bin\" 1048577 bytes in "), std::string::npos) << line;
    ++fetches;
  }
  EXPECT_EQ(fetches, 1) << log;
  // The log goes to standard error, captured outside the served folder; no log file appears among
  // the served files.
  EXPECT_FALSE(fs::exists(served_ / "FileServer.log"));
}

// Checks done up to 1000 times 10 ms apart, about 10 s; false if it never became true.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Waits up to about 3 s, 300 checks of 10 ms, without blocking. On time-out it kills and reaps the
// process so that no zombie remains, and returns -1. status holds the wait status either way.
int WaitForExit(pid_t pid, int& status) {
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST_F(FileServerTest, APortInUseIsOneClearLineAndAFailure) {
  const fs::path log = temp_.path() / "second.log";
  const fs::path ini = temp_.path() / "second.ini";
  // Settings naming the port the first server already holds.
  ServerProcess::WriteIni(ini, served_, server_.port());
  const pid_t second = ServerProcess::Spawn({FILESERVER_PATH, ini.string()}, log);
  int status = 0;
  ASSERT_EQ(WaitForExit(second, status), 0) << "the second server kept running";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
  const std::string text = temp_.Read("second.log");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  // Exactly one line, naming the address and the port that was taken.
  EXPECT_NE(text.find("cannot listen on UDP 127.0.0.1:" + Port()), std::string::npos) << text;
}

TEST(FileServerProgram, PrivilegedPortWithoutRightsIsOneClearLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the server as another user";
  if (!HaveTool("setpriv")) GTEST_SKIP() << "setpriv is not installed";
  // Binding port 69 needs privilege only when the first unprivileged port is above it.
  std::ifstream start("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  int firstFree = 1024;
  start >> firstFree;
  if (firstFree <= 69) GTEST_SKIP() << "port 69 needs no privilege on this machine";
  TempDirectory temp;
  // The folder is readable and searchable by others, so user 65534 can reach the settings and the
  // served folder.
  fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  fs::create_directory(temp.path() / "served");
  // No Port line, so the server takes its default port, which the check above takes to be 69.
  std::ofstream(temp.path() / "FileServer.ini")
      << "[SERVER]\nDirectory=" << (temp.path() / "served").string() << "\nAddress=127.0.0.1\n";
  // setpriv drops to user and group 65534 with no groups and empty inheritable and bounding
  // capability sets, so the bind must fail.
  const pid_t pid = ServerProcess::Spawn(
      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all",
       "--bounding-set=-all", FILESERVER_PATH, (temp.path() / "FileServer.ini").string()},
      temp.path() / "server.log");
  int status = 0;
  ASSERT_EQ(WaitForExit(pid, status), 0) << "the server kept running";
  // This refusal ends with status 1, while bad settings end with 2.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::string text = temp.Read("server.log");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  // The one line names the capability that binding would need.
  EXPECT_NE(text.find("cap_net_bind_service"), std::string::npos) << text;
}

TEST(FileServerProgram, StartedThroughPkexecItServesAsTheCallingUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, as under pkexec";
  TempDirectory temp;
  fs::permissions(temp.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(temp.path() / "served");
  temp.Write("served/fw.bin", "firmware");
  ::setenv("PKEXEC_UID", "65534", 1);
  ServerProcess server;
  // The spawned server inherits PKEXEC_UID, which is removed right after so later starts are not
  // affected.
  const bool started = server.Start(temp.path() / "served", temp.path());
  ::unsetenv("PKEXEC_UID");
  ASSERT_TRUE(started);
  std::ifstream status("/proc/" + std::to_string(server.pid()) + "/status");
  std::string line;
  while (std::getline(status, line) && line.rfind("Uid:", 0) != 0) {
  }
  // Real, effective, saved and file-system user IDs are all 65534.
  EXPECT_EQ(line, "Uid:\t65534\t65534\t65534\t65534");
  UdpClient client;
  client.SendTo(server.port(), Request(1, "fw.bin", "octet"));
  const auto answer = client.Receive();
  ASSERT_TRUE(answer);
  // The server, now running as the caller, can still read the file and send it.
  EXPECT_EQ(Text(std::span(answer->bytes).subspan(4)), "firmware");
}

struct BadStartCase {
  const char* label;
  std::vector<std::string> arguments;  // %d: the test folder
  const char* settings;                // written to %d/FileServer.ini
  const char* message;
};

class BadStartTest : public ::testing::TestWithParam<BadStartCase> {};

// Every bad start must exit with status 2 within 3 s and log its reason, with %d replaced by the
// test folder.
TEST_P(BadStartTest, EndsWithUsageStatusAndOneReason) {
  const BadStartCase& c = GetParam();
  TempDirectory temp;
  temp.Write("FileServer.ini", c.settings);
  std::vector<std::string> arguments = {FILESERVER_PATH};
  for (const std::string& argument : c.arguments) {
    arguments.push_back(Expand(argument, {{"%d", temp.path().string()}}));
  }
  const pid_t pid = ServerProcess::Spawn(arguments, temp.path() / "server.log");
  int status = 0;
  ASSERT_EQ(WaitForExit(pid, status), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  const std::string message = Expand(c.message, {{"%d", temp.path().string()}});
  EXPECT_NE(temp.Read("server.log").find(message), std::string::npos) << temp.Read("server.log");
}

// Covers a missing Directory key, an empty item in the Address list, an unreadable or missing
// settings path, two settings files, an unknown option, a privileged port other than 69, a
// non-numeric IdleSeconds and a --parent that is not a process id.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStartTest,
    ::testing::Values(
        BadStartCase{"MissingDirectoryKey",
                     {"--config", "%d/FileServer.ini"},
                     "[SERVER]\nPort=16968\n",
                     "no Directory in section SERVER"},
        BadStartCase{"EmptyAddressInTheList",
                     {"%d/FileServer.ini"},
                     "[SERVER]\nDirectory=.\nPort=16968\nAddress=127.0.0.1,,127.0.0.2\n",
                     "invalid Address \"127.0.0.1,,127.0.0.2\""},
        BadStartCase{"MissingSettingsFile",
                     {"--config", "%d/missing.ini"},
                     "",
                     "cannot read the settings file %d/missing.ini: No such file"},
        BadStartCase{"ConfigWithoutAFile", {"--config"}, "", "--config needs a settings file"},
        BadStartCase{"TwoSettingsFiles",
                     {"--config", "%d/FileServer.ini", "%d/FileServer.ini"},
                     "",
                     "more than one settings file"},
        BadStartCase{"UnknownOption", {"--port", "69"}, "", "unknown option --port"},
        BadStartCase{"AnotherPrivilegedPort",
                     {"%d/FileServer.ini"},
                     "[SERVER]\nDirectory=.\nPort=25\n",
                     "Port 25 in %d/FileServer.ini is refused: below 1024 only the TFTP port 69"},
        BadStartCase{"IdleSecondsNotANumber",
                     {"%d/FileServer.ini"},
                     "[SERVER]\nDirectory=.\nPort=16968\nIdleSeconds=5m\n",
                     "invalid IdleSeconds \"5m\""},
        BadStartCase{"ParentNotAProcessId", {"--parent", "me"}, "", "--parent needs a process id"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(FileServerProgram, UsageNamesTheSettingsFileAndItsKeys) {
  // --help is read through a pipe; pclose's wait status must be 0.
  FILE* pipe = ::popen((std::string(FILESERVER_PATH) + " --help").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  EXPECT_EQ(::pclose(pipe), 0);
  for (const char* part : {"Usage: FileServer [--config FILE]", "FileServer.ini beside the program",
                           "Directory", "Port", "Address", "comma-separated"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

TEST(FileServerProgram, ServesOnTheListedAddressesOnly) {
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  TempDirectory temp;
  fs::create_directory(temp.path() / "served");
  temp.Write("served/fw.bin", "firmware");
  const fs::path ini = temp.path() / "FileServer.ini";
  ServerProcess::WriteIni(ini, temp.path() / "served");
  // Blanks around items and a repeated address are accepted; the port the
  // system chose for the first is the port of every one.
  ASSERT_TRUE(WriteIniValue("SERVER", "Address", " 127.0.0.2 , 127.0.0.1,127.0.0.2", ini));
  ServerProcess server;
  ASSERT_TRUE(
      server.StartCommand({FILESERVER_PATH, "--config", ini.string()}, temp.path() / "server.log"))
      << server.Log();
  // An address without a listener answers with ICMP, which curl waits out.
  const auto fetch = [&](const std::string& address) {
    // -m 3 bounds each fetch to 3 s, so the fetch from an unlisted address fails in time.
    return RunCommand("curl -sf -m 3 -o " + (temp.path() / "copy").string() + " tftp://" + address +
                      ":" + std::to_string(server.port()) + "/fw.bin");
  };
  EXPECT_EQ(fetch("127.0.0.1"), 0);
  EXPECT_EQ(fetch("127.0.0.2"), 0);
  // Both fetches write one file, so this checks the second copy.
  EXPECT_EQ(temp.Read("copy"), "firmware");
  EXPECT_NE(fetch("127.0.0.3"), 0) << "served on an address that is not listed";
}

// An upgrade's firmware, staged as the program stages it, served by the
// program started with --config on the staged settings.
class StagedFirmwareTest : public ::testing::Test {
 protected:
  // A private file lies beside the firmware in Downloads, so the test can show that staging
  // exposes only the firmware.
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    firmware_ = RandomBytes(200000, 2);
    temp_.Write("Downloads/fw-2.1.bin", firmware_);
    temp_.Write("Downloads/bank-statement.pdf", "private\n");
    fs::create_directory(temp_.path() / "runtime");
    // The settings file that staging writes is the one --config points at below.
    auto staged = CFirmwareStaging::Create(temp_.path() / "Downloads/fw-2.1.bin",
                                           {0, {"127.0.0.1"}}, temp_.path() / "runtime");
    ASSERT_TRUE(staged) << staged.reason();
    staging_ = std::move(*staged);
  }

  // Starts `program` (by default the built one) through `prefix` with
  // --config on the staged settings.
  bool StartServer(const std::vector<std::string>& prefix = {},
                   const std::string& program = FILESERVER_PATH,
                   const std::function<void()>& afterWrite = {}) {
    // Port 0 is written over the staged settings, so the system chooses a free port.
    EXPECT_TRUE(WriteIniValue("SERVER", "Port", "0", staging_->SettingsFile()));
    // afterWrite runs after the settings are rewritten and before the start, for example to hand
    // files to another owner.
    if (afterWrite) afterWrite();
    std::vector<std::string> command = prefix;
    command.insert(command.end(), {program, "--config", staging_->SettingsFile().string()});
    return server_.StartCommand(command, temp_.path() / "server.log");
  }

  // curl's wait status for one file from the staged server; 0 means it was fetched.
  int Fetch(const std::string& name) {
    return RunCommand("curl -sf -o " + (temp_.path() / "copy").string() +
                      " tftp://127.0.0.1:" + std::to_string(server_.port()) + "/" + name);
  }

  TempDirectory temp_;
  std::string firmware_;
  std::unique_ptr<CFirmwareStaging> staging_;
  ServerProcess server_;
};

TEST_F(StagedFirmwareTest, OnlyTheChosenFileCanBeFetched) {
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  ASSERT_TRUE(StartServer()) << server_.Log();
  ASSERT_EQ(Fetch("fw-2.1.bin"), 0);
  EXPECT_TRUE(temp_.Read("copy") == firmware_);
  EXPECT_NE(Fetch("bank-statement.pdf"), 0) << "a file beside the firmware was served";
  EXPECT_NE(Fetch("FileServer.ini"), 0) << "the server's settings were served";
  // Nor by a way out of the served folder.
  for (const char* name : {"../FileServer.ini", "../../../Downloads/bank-statement.pdf"}) {
    UdpClient client;
    client.SendTo(server_.port(), Request(1, name, "octet"));
    const auto answer = client.Receive();
    ASSERT_TRUE(answer) << name;
    // Any error counts here; the code is not checked.
    EXPECT_EQ(U16At(answer->bytes, 0), static_cast<uint16_t>(TftpOpcode::kError)) << name;
  }
}

TEST(FileServerProgram, WithoutConfigItReadsFileServerIniBesideItself) {
  TempDirectory temp;
  const fs::path program = temp.path() / "bin/service/FileServer";
  fs::create_directories(program.parent_path());
  fs::copy_file(FILESERVER_PATH, program);
  fs::create_directory(temp.path() / "served");
  ServerProcess::WriteIni(program.parent_path() / "FileServer.ini", temp.path() / "served");
  ServerProcess server;
  // A copy of the program in a fresh folder, with FileServer.ini beside it and no argument, must
  // start and listen.
  ASSERT_TRUE(server.StartCommand({program.string()}, temp.path() / "server.log")) << server.Log();
}

TEST_F(StagedFirmwareTest, AnUpgradeWorksWhenTheProgramsFolderIsReadOnly) {
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  const fs::path bin = temp_.path() / "installed/bin";
  const fs::path program = bin / "service/FileServer";
  fs::create_directories(program.parent_path());
  fs::copy_file(FILESERVER_PATH, program);
  // Every write bit below bin/ is removed.
  ASSERT_EQ(std::system(("chmod -R a-w '" + bin.string() + "'").c_str()), 0);
  std::vector<std::string> prefix;
  if (::geteuid() == 0) {
    // Root writes into a folder without write bits: a read-only mount stops
    // even root, as a system folder stops the user. The write test proves it.
    if (!HaveTool("unshare")) GTEST_SKIP() << "unshare is not installed";
    // As root, unshare -m gives a private mount namespace where bin/ is bind-mounted read-only.
    // The shell exits 3 if the mount fails and 4 if a test write still succeeds; otherwise it runs
    // the remaining arguments as the server.
    prefix = {"/usr/bin/unshare",
              "-m",
              "--propagation",
              "private",
              "/bin/sh",
              "-c",
              ("d=\"$1\"; shift; mount --bind -o ro \"$d\" \"$d\" || exit 3; "
               "touch \"$d/x\" 2>/dev/null && exit 4; exec \"$@\""),
              "sh",
              bin.string()};
  }
  const bool started = StartServer(prefix, program.string());
  ASSERT_TRUE(started) << server_.Log();
  ASSERT_EQ(Fetch("fw-2.1.bin"), 0);
  EXPECT_TRUE(temp_.Read("copy") == firmware_);
  server_.Stop();
  std::set<std::string> written;
  // The server created nothing under bin/: only service/ and the program copy are there.
  for (const auto& entry : fs::recursive_directory_iterator(bin)) {
    written.insert(fs::relative(entry.path(), bin).string());
  }
  EXPECT_EQ(written, (std::set<std::string>{"service", "service/FileServer"}));
  // Write bits are restored so the temporary folder can be removed.
  std::system(("chmod -R u+w '" + bin.string() + "'").c_str());
}

TEST_F(StagedFirmwareTest, StartedThroughPkexecItReadsTheCallersPrivateFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, as under pkexec";
  if (!HaveTool("curl")) GTEST_SKIP() << "curl is not installed";
  // The runtime folder and everything staged belong to the caller, 0700.
  fs::permissions(temp_.path(), fs::perms::owner_all | fs::perms::others_exec);
  // Run after the settings are rewritten, so that files staged and written as root go to user
  // 65534.
  const std::string giveToCaller = "chown -R 65534:65534 '" + (temp_.path() / "runtime").string() +
                                   "' '" + (temp_.path() / "Downloads").string() + "'";
  // The runtime folder becomes 0700, so only its owner, the caller, can enter it.
  fs::permissions(temp_.path() / "runtime", fs::perms::owner_all);
  ::setenv("PKEXEC_UID", "65534", 1);
  // PKEXEC_UID is set before the start, so the server switches to user 65534 and still reads its
  // runtime folder.
  const bool started = StartServer({}, FILESERVER_PATH, [&] { std::system(giveToCaller.c_str()); });
  ASSERT_TRUE(started) << server_.Log();
  ASSERT_EQ(Fetch("fw-2.1.bin"), 0);
  EXPECT_TRUE(temp_.Read("copy") == firmware_);

  // Settings only root may read are not read for the caller.
  temp_.Write("root-only.ini", "[SERVER]\nDirectory=Downloads\nPort=16968\n");
  // Settings that only root may read: a server that has become the caller must fail to open them.
  fs::permissions(temp_.path() / "root-only.ini", fs::perms::owner_read | fs::perms::owner_write);
  // The leak checker of a sanitizer build cannot trace a process that gave up
  // root and would end it with its own status; the status is what counts here.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const std::string savedOptions = sanitizerOptions != nullptr ? sanitizerOptions : "";
  ::setenv("ASAN_OPTIONS", (savedOptions + ":detect_leaks=0").c_str(), 1);
  // PKEXEC_UID and the changed ASAN_OPTIONS are in place when the process is spawned and are
  // restored right after.
  const pid_t pid =
      ServerProcess::Spawn({FILESERVER_PATH, "--config", (temp_.path() / "root-only.ini").string()},
                           temp_.path() / "refused.log");
  ::unsetenv("PKEXEC_UID");
  sanitizerOptions != nullptr ? ::setenv("ASAN_OPTIONS", savedOptions.c_str(), 1)
                              : ::unsetenv("ASAN_OPTIONS");
  int status = 0;
  ASSERT_EQ(WaitForExit(pid, status), 0);
  // Exit status 2 with the system's "Permission denied" in the reason.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  EXPECT_NE(temp_.Read("refused.log").find("cannot read the settings file"), std::string::npos)
      << temp_.Read("refused.log");
  EXPECT_NE(temp_.Read("refused.log").find("Permission denied"), std::string::npos);
}

// How FileServer lives beside the program that starts it: one line on its
// output once it listens (then its output is let go), no capability left,
// its end with its starter, and its end after its idle limit.
class ServerLifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    fs::create_directory(temp_.path() / "served");
    temp_.Write("served/fw.bin", "firmware");
  }

  // Rewrites FileServer.ini on each call; extra lines go after Address, inside [SERVER].
  fs::path Settings(uint16_t port, const std::string& extra = "") const {
    fs::path ini = temp_.path() / "FileServer.ini";
    std::ofstream(ini, std::ios::trunc)
        << "[SERVER]\nDirectory=" << (temp_.path() / "served").string() << "\nPort=" << port
        << "\nAddress=127.0.0.1\n"
        << extra;
    return ini;
  }

  // Starts `arguments` on settings that ask for port 0, as the program starts
  // the server; its first line must say where it listens, with the port the
  // system chose.
  std::unique_ptr<CChildProcess> StartListening(const std::vector<std::string>& arguments) {
    auto started = CChildProcess::Start(arguments, "/");
    if (!started) {
      ADD_FAILURE() << started.reason();
      return nullptr;
    }
    std::unique_ptr<CChildProcess> server = std::move(*started);
    const std::optional<std::string> line = server->ReadLine(10s);
    const std::optional<uint16_t> port = FileServerReadyPort(line.value_or(""));
    if (!port || line != "FileServer: listening on UDP 127.0.0.1:" + std::to_string(*port)) {
      ADD_FAILURE() << "FileServer said: " << line.value_or("nothing");
      return nullptr;
    }
    return server;
  }

  // The text after "Field:\t" in /proc/pid/status, or an empty text when the process or field is
  // gone.
  static std::string StatusField(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(field + ":\t", 0) == 0) return line.substr(field.size() + 2);
    }
    return "";
  }

  TempDirectory temp_;
};

TEST_F(ServerLifeTest, SaysOnceThatItListensThenLetsGoOfItsOutputAndCapabilities) {
  auto server = StartListening(
      {FILESERVER_PATH, "--config", Settings(0).string(), "--parent", std::to_string(::getpid())});
  ASSERT_TRUE(server);
  const pid_t pid = server->Identity().pid;
  // After its ready line, the server's descriptor 1 must become /dev/null, checked through /proc
  // for up to about 10 s.
  EXPECT_TRUE(WaitUntil([&] {
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/1") == "/dev/null";
  })) << "its output is still the starter's pipe";
  // Both the effective and the permitted capability sets are empty.
  EXPECT_EQ(StatusField(pid, "CapEff"), "0000000000000000");
  EXPECT_EQ(StatusField(pid, "CapPrm"), "0000000000000000");
  EXPECT_FALSE(server->HasEnded());
  EXPECT_TRUE(server->End());
  // Ended by End, the server must exit normally with status 0.
  EXPECT_TRUE(WIFEXITED(server->WaitStatus()) && WEXITSTATUS(server->WaitStatus()) == 0);
}

// Port 0: the system chooses a free port for the first address, and every
// other address is served on that same port, which the ready line names.
TEST_F(ServerLifeTest, PortZeroIsOneChosenPortOnEveryAddress) {
  const fs::path ini = temp_.path() / "FileServer.ini";
  std::ofstream(ini) << "[SERVER]\nDirectory=" << (temp_.path() / "served").string()
                     << "\nPort=0\nAddress=127.0.0.1,127.0.0.2\n";
  auto started = CChildProcess::Start({FILESERVER_PATH, "--config", ini.string()}, "/");
  ASSERT_TRUE(started) << started.reason();
  const std::optional<std::string> line = (*started)->ReadLine(10s);
  const std::optional<uint16_t> port = FileServerReadyPort(line.value_or(""));
  ASSERT_TRUE(port) << line.value_or("nothing");
  const std::string bound = std::to_string(*port);
  // Both addresses appear in the one line, with the same port.
  EXPECT_EQ(line, "FileServer: listening on UDP 127.0.0.1:" + bound + ", 127.0.0.2:" + bound);
  // The system chose a port at or above 1024, outside the privileged range.
  EXPECT_GE(*port, 1024);
  // The line about a vanished starter must not be taken for a ready line.
  EXPECT_FALSE(FileServerReadyPort("FileServer: the program that started it has ended"));
  EXPECT_TRUE((*started)->End());
}

TEST_F(ServerLifeTest, EndsWithTheProgramThatStartedIt) {
  // The server is handed to this test when its starter ends.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // The starter reports the server's pid through this pipe, since the server is not this test's
  // child.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t starter = ::fork();
  if (starter == 0) {
    ::close(report[0]);
    // A plain start, without the program's own safeguards: the server's
    // --parent alone must end it.
    const std::string settings = Settings(0).string(), parent = std::to_string(::getpid());
    // The server's --parent names the starter, which exits right after reporting, without waiting
    // for it.
    const pid_t server = ::fork();
    if (server == 0) {
      ::execl(FILESERVER_PATH, FILESERVER_PATH, "--config", settings.c_str(), "--parent",
              parent.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    (void)!::write(report[1], &server, sizeof server);
    ::_exit(0);
  }
  ::close(report[1]);
  // The pid comes over the pipe; a short read fails the test.
  pid_t server = -1;
  ASSERT_EQ(::read(report[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
  ::close(report[0]);
  // Once the starter is reaped, the server is orphaned. As subreaper, this test becomes its parent
  // and can wait for it.
  ASSERT_EQ(::waitpid(starter, nullptr, 0), starter);
  // Ended by its parent's death (SIGTERM), or at its start when the starter
  // was gone already.
  int status = 0;
  // The server must have ended within about 3 s, or it is killed and the test fails.
  EXPECT_EQ(WaitForExit(server, status), 0) << "the server outlived its starter";
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(ServerLifeTest, AStarterGoneBeforeItStartsEndsItAtOnce) {
  // Process 1 is not its parent: as if its starter had ended already.
  auto started = CChildProcess::Start(
      {FILESERVER_PATH, "--config", Settings(0).string(), "--parent", "1"}, "/");
  ASSERT_TRUE(started) << started.reason();
  const std::unique_ptr<CChildProcess>& server = *started;
  // That line is all the server says; after it the output reaches end of file.
  EXPECT_EQ(server->ReadLine(10s), "FileServer: the program that started it has ended");
  EXPECT_EQ(server->ReadLine(10s), std::nullopt);
  int status = 0;
  ASSERT_EQ(WaitForExit(server->Identity().pid, status), 0);
  // Status 1 for a starter that was already gone.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

TEST_F(ServerLifeTest, EndsAfterItsIdleLimitWithoutATransfer) {
  auto server =
      StartListening({FILESERVER_PATH, "--config", Settings(0, "IdleSeconds=1\n").string()});
  ASSERT_TRUE(server);
  // With IdleSeconds=1 and no request, the server says why it ends after about a second.
  EXPECT_EQ(server->ReadLine(10s), "FileServer: no request for 1 s; ending");
  int status = 0;
  ASSERT_EQ(WaitForExit(server->Identity().pid, status), 0);
  // An idle end is a normal exit with status 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Installed, the server holds cap_net_bind_service and runs as the user:
// port 69 and ports from 1024 up, no other privileged port, and nothing of
// the capability once bound.
TEST_F(ServerLifeTest, WithTheCapabilityOnlyPort69IsBoundAndTheCapabilityDropped) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file a capability";
  for (const char* tool : {"setcap", "setpriv", "unshare", "ip"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const fs::path program = temp_.path() / "service" / "FileServer";
  fs::create_directories(program.parent_path());
  // setcap is applied to a copy in the test folder.
  fs::copy_file(FILESERVER_PATH, program);
  // Folders readable and searchable by others, so user 65534 can run the program and read the
  // files.
  for (const fs::path& folder : {temp_.path(), temp_.path() / "served", program.parent_path()}) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  fs::permissions(temp_.path() / "served" / "fw.bin",
                  fs::perms::owner_all | fs::perms::others_read);
  if (RunCommand("setcap cap_net_bind_service=+ep '" + program.string() + "'") != 0) {
    GTEST_SKIP() << "this file system keeps no capabilities";
  }
  // A network namespace of its own: port 69 of this machine stays untouched.
  const auto start = [&](uint16_t port) {
    const fs::path ini = Settings(port);
    fs::permissions(ini, fs::perms::owner_all | fs::perms::others_read);
    // In a new network namespace the shell brings loopback up. setpriv then switches to user 65534
    // and runs the program copy, whose file capability alone allows the bind to 69.
    auto started = CChildProcess::Start(
        {"/usr/bin/unshare", "-n", "/bin/sh", "-c",
         "ip link set lo up && exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$@\"",
         "sh", program.string(), "--config", ini.string()},
        "/");
    EXPECT_TRUE(started) << started.reason();
    return started ? std::move(*started) : std::unique_ptr<CChildProcess>();
  };

  auto server = start(69);
  ASSERT_TRUE(server);
  ASSERT_EQ(server->ReadLine(10s), "FileServer: listening on UDP 127.0.0.1:69");
  const pid_t pid = server->Identity().pid;
  // The first field of the Uid line is the real user ID.
  EXPECT_EQ(StatusField(pid, "Uid").substr(0, 5), "65534");
  // The capability is dropped once the port is bound.
  EXPECT_EQ(StatusField(pid, "CapEff"), "0000000000000000");
  EXPECT_EQ(StatusField(pid, "CapPrm"), "0000000000000000");
  EXPECT_TRUE(server->End());

  // With the capability, port 25 is still refused by the server's rule; the refusal is its first
  // line, and it ends with status 2.
  server = start(25);
  ASSERT_TRUE(server);
  const std::optional<std::string> refused = server->ReadLine(10s);
  EXPECT_NE(refused.value_or("").find("is refused: below 1024 only the TFTP port 69 is served"),
            std::string::npos)
      << refused.value_or("nothing");
  // Waits up to about 10 s for the refused server to end.
  ASSERT_TRUE(WaitUntil([&] { return server->HasEnded(); }));
  EXPECT_TRUE(WIFEXITED(server->WaitStatus()) && WEXITSTATUS(server->WaitStatus()) == 2);
}

}  // namespace
