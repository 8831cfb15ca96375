/*
 * Tests the FTP code at three levels: the plain client functions, FileSystemFtp, and FileSystemUrl
 * on top of it. Most tests talk to a local server process and compare its home folder on disk with
 * what the client sent or received. Faulty replies come from a socket pair filled in advance, and
 * broken transfers from a scripted peer process. Trace printer, connection mode and timeout are
 * process-wide defaults, so they are set before a connection is made and reset afterwards. The
 * recorded trace and the log are also searched to check that passwords stay out of them.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "fileio/FileSystemFtp.h"
#include "fileio/FileSystemUrl.h"
#include "fileio/FtpClient.h"
#include "support/BackgroundProgram.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace {

// Collects the client trace during a test. SetUp empties it, and the tests search it for commands
// and for passwords.
std::string traced;

int recordTrace(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  traced += line;
  return 1;
}

// A pyftpdlib server on 127.0.0.1 serving its own private folder.
class LocalFtpServer {
 public:
  explicit LocalFtpServer(std::vector<std::string> options = {}) {
    std::vector<std::string> arguments = {pythonInterpreter(), LUMORA_SOURCE_DIR "/tests/fileio/FtpTestServer.py",
                                          "--home", home.path()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    server = std::make_unique<BackgroundProgram>(arguments, logs.file("server.log"));
    // The server program prints its port as the first line, so reading it also waits for the
    // start. An empty port stands for a failed start.
    port = server->readLine();
  }
  // login carries its own "@", so an empty string gives a URL without credentials.
  std::string url(const std::string& path, const std::string& login = "user:Secr3tWord@") const {
    return "ftp://" + login + "127.0.0.1:" + port + path;
  }
  std::string host() const { return "127.0.0.1:" + port; }

  TemporaryFolder home;
  TemporaryFolder logs;
  // Declared after both folders, so it is destroyed before them and its home folder outlives it.
  std::unique_ptr<BackgroundProgram> server;
  std::string port;
};

// Builds bytes in which a lost or swapped block shows up. i * 131 alone would repeat after 256
// bytes; i / 251 adds a slow shift, so byte 0 is 0 while byte 256 is (33536 + 1) & 0xff = 1.
std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
  return bytes;
}

class FtpFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    traced.clear();
    FtpSetTracePrinter(recordTrace);
    ASSERT_FALSE(server.port.empty());
  }
  // Printer and mode would otherwise carry over into the next test, as they belong to the client
  // library and not to a connection.
  void TearDown() override {
    FtpSetTracePrinter(nullptr);
    FtpSetDefaultConnectionMode(FTPLIB_PASSIVE);
  }

  LocalFtpServer server;
};

// The same file-system work over passive and over active data connections.
class FtpFileSystemModes : public FtpFileSystem, public ::testing::WithParamInterface<int> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(DataConnections, FtpFileSystemModes, ::testing::Values(FTPLIB_PASSIVE, FTPLIB_PORT));

TEST_P(FtpFileSystemModes, WritesReadsAndManagesFoldersThroughFileSystemUrl) {
  // A new connection takes over the default mode, so it has to be set before openUrl.
  ASSERT_TRUE(FtpSetDefaultConnectionMode(GetParam()));
  LogCapture log;
  FileSystemUrl fs;
  ASSERT_FALSE(fs.openUrl(server.url("/shots/day1"), true, 0755).isError);
  EXPECT_TRUE(std::filesystem::is_directory(server.home.path() + "/shots/day1"));
  EXPECT_EQ(fs.getCurrentDir(), "/shots/day1/");

  const std::string bytes = pattern(300000);
  ASSERT_FALSE(fs.fileOpen("frame.dpx", 1, 0640).isError);
  ASSERT_FALSE(fs.fileWrite(bytes.data(), 0, static_cast<int64_t>(bytes.size())).isError);
  EXPECT_FALSE(fs.fileClose().isError);
  const std::string stored = server.home.path() + "/shots/day1/frame.dpx";
  writeFile(server.logs.file("expected"), bytes);
  EXPECT_EQ(runProgram({"cmp", stored, server.logs.file("expected")}), 0);
  struct stat info {};
  ASSERT_EQ(stat(stored.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  std::string back(bytes.size(), '\0');
  ASSERT_FALSE(fs.fileOpen("/shots/day1/frame.dpx", 0, 0640).isError);
  ASSERT_FALSE(fs.fileRead(back.data(), 0, static_cast<int64_t>(back.size())).isError);
  EXPECT_EQ(back, bytes);
  // Offset 0 starts the transfer over, even after the whole file was read. The count may be below
  // 100, as a single read returns what has arrived. An offset such as 100 is refused.
  int64_t got = 0;
  ASSERT_FALSE(fs.fileTryRead(back.data(), 0, 100, &got).isError);
  EXPECT_GT(got, 0);
  EXPECT_EQ(fs.fileRead(back.data(), 100, 10).message,
            "Internal error: FileSystemFtp does not support offsets directly. Use a memory buffered file accessor.");
  std::string tooMuch(bytes.size() + 20, '\0');
  EXPECT_EQ(fs.fileRead(tooMuch.data(), 0, static_cast<int64_t>(tooMuch.size())).message,
            "Failed to read '/shots/day1/frame.dpx' (could only read 300000 bytes of 300020).");

  EXPECT_TRUE(fs.exists("frame.dpx"));
  EXPECT_TRUE(fs.exists("/shots/day1/frame.dpx"));
  EXPECT_FALSE(fs.exists("missing.dpx"));
  // A trailing slash asks about a folder. The check must leave the current directory where it was,
  // which the getCurrentDir call after it confirms.
  EXPECT_TRUE(fs.exists("/shots/"));
  EXPECT_FALSE(fs.exists("/nowhere/"));
  EXPECT_EQ(fs.getCurrentDir(), "/shots/day1/");

  ASSERT_FALSE(fs.makeDir("sub", 0700).isError);
  EXPECT_TRUE(std::filesystem::is_directory(server.home.path() + "/shots/day1/sub"));
  EXPECT_FALSE(fs.makeDir("sub", 0700).isError);  // CWD finds it, no MKD
  // The trailing slash selects folder removal; without it the name is deleted as a file.
  EXPECT_FALSE(fs.removeDir("sub/", true).isError);
  EXPECT_FALSE(std::filesystem::exists(server.home.path() + "/shots/day1/sub"));
  EXPECT_FALSE(fs.removeDir("frame.dpx", false).isError);
  EXPECT_FALSE(std::filesystem::exists(stored));
  EXPECT_EQ(fs.removeDir("frame.dpx", false).message, "Failed to remove file 'frame.dpx' (FtpDelete).");
  EXPECT_EQ(fs.fileGetFileSize("x", nullptr).message, "FileSystemFtp::fileGetFileSize() not implemented.");
  EXPECT_FALSE(fs.closeUrl().isError);

  // The password appears in no trace and no log line.
  EXPECT_NE(traced.find(GetParam() == FTPLIB_PORT ? "PORT 127,0,0,1," : "PASV"), std::string::npos);
  EXPECT_NE(traced.find("PASS ***"), std::string::npos);
  EXPECT_EQ(traced.find("Secr3tWord"), std::string::npos);
  EXPECT_FALSE(log.contains("Secr3tWord"));
}

TEST_F(FtpFileSystem, DefaultLoginAndRefusedLoginKeepPasswordsOut) {
  LogCapture log;
  FileSystemUrl anonymous;
  EXPECT_FALSE(anonymous.openUrl(server.url("/", ""), false, 0777).isError);
  EXPECT_NE(traced.find("USER ftp"), std::string::npos);

  FileSystemUrl wrong;
  const ErrorValue refused = wrong.openUrl(server.url("/", "user:WrongSecret@"), false, 0777);
  EXPECT_EQ(refused.message, "Cannot login as user:*** to host '" + server.host() + "'");
  EXPECT_FALSE(log.contains("WrongSecret"));
  EXPECT_EQ(traced.find("WrongSecret"), std::string::npos);

  // A URL without credentials uses the default login, so a wrong default password makes the open
  // fail.
  FileSystemFtp custom;
  custom.setDefaultLogin("ftp", "not-the-password");
  EXPECT_TRUE(custom.openUrl(server.url("/", ""), false, 0777).isError);
}

TEST_F(FtpFileSystem, ReadsAWholeUrlOnAClosedFileSystemUrl) {
  LogCapture log;
  writeFile(server.home.file("look.cube"), "LUT_3D_SIZE 2");
  FileSystemUrl fs;
  ASSERT_FALSE(fs.fileOpen(server.url("/look.cube").c_str(), 0, 0777).isError);
  // Exactly 13 bytes with no room for a terminating zero, hence the string built with a length.
  char data[13];
  ASSERT_FALSE(fs.fileRead(data, 0, 13).isError);
  EXPECT_EQ(std::string(data, 13), "LUT_3D_SIZE 2");
  EXPECT_TRUE(log.contains("fileOpen: opening url " + server.url("/", "user:***@") + "."));
  FileSystemUrl created;
  EXPECT_TRUE(created.openUrl(server.url(""), true, 0777).isError);
  EXPECT_FALSE(log.contains("Secr3tWord"));
  // Credentials end at the "@" before the path. In the first URL the later "a@b" therefore stays,
  // and in the second the colons belong to a port and a file name, so nothing is masked.
  EXPECT_EQ(FileSystemFtp::maskPassword("ftp://u:p@h/a@b"), "ftp://u:***@h/a@b");
  EXPECT_EQ(FileSystemFtp::maskPassword("ftp://h:21/a:b@c"), "ftp://h:21/a:b@c");
}

TEST(FtpServerVariants, RefusedStoreIsReported) {
  LocalFtpServer readOnly({"--read-only"});
  ASSERT_FALSE(readOnly.port.empty());
  FileSystemUrl fs;
  ASSERT_FALSE(fs.openUrl(readOnly.url("/"), false, 0777).isError);
  // Opening for writing succeeds even on a read-only server; the refusal surfaces with the first
  // write.
  ASSERT_FALSE(fs.fileOpen("new.bin", 1, 0644).isError);
  EXPECT_EQ(fs.fileWrite("abc", 0, 3).message,
            "Cannot get write access to file '/new.bin' on host '" + readOnly.host() + "'.");
  EXPECT_EQ(fs.makeDir("sub", 0755).message, "Cannot create the directory 'sub' on host '" + readOnly.host() + "'.");
  EXPECT_TRUE(readOnly.home.entries().empty());
}

TEST(FtpUrl, ParsesCredentialsHostAndPort) {
  struct Case {
    const char* url;
    const char* host;
    const char* user;
    const char* password;
  };
  // A user without a password gets an empty one, not the default, while a password without a user
  // is dropped and both defaults apply. The port stays part of the host, and an "@" after the
  // host's slash belongs to the path.
  const Case cases[] = {
      {"ftp://me:pw@host/dir", "host", "me", "pw"},
      {"ftp://host:2121/dir", "host:2121", "ftp", "zqw"},
      {"ftp://me@host:21", "host:21", "me", ""},
      {"ftp://:pw@host/dir", "host", "ftp", "zqw"},
      {"ftp://host/a@b", "host", "ftp", "zqw"},
  };
  for (const Case& c : cases) {
    std::string host, user, password;
    FileSystemFtp::FtpConnection::parseUrl(c.url, host, user, password, "ftp", "zqw");
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(user, c.user) << c.url;
    EXPECT_EQ(password, c.password) << c.url;
  }
  std::string host, user, password;
  EXPECT_THROW(FileSystemFtp::FtpConnection::parseUrl("http://x/", host, user, password, "ftp", "zqw"), ErrorValue);
}

TEST(FtpServerVariants, MultiLineRepliesMasqueradedPasvAndNoSize) {
  LocalFtpServer multiline({"--multiline", "--masquerade", "10.255.255.1"});
  ASSERT_FALSE(multiline.port.empty());
  writeFile(multiline.home.file("clip.bin"), "0123456789");
  FileSystemUrl fs;
  ASSERT_FALSE(fs.openUrl(multiline.url("/"), false, 0777).isError);
  char data[10] = {};
  ASSERT_FALSE(fs.fileOpen("clip.bin", 0, 0777).isError);
  ASSERT_FALSE(fs.fileRead(data, 0, 10).isError);
  EXPECT_EQ(std::string(data, 10), "0123456789");
  fs.closeUrl();

  LocalFtpServer noSize({"--no-size"});
  writeFile(noSize.home.file("take.bin"), "x");
  FileSystemUrl other;
  ASSERT_FALSE(other.openUrl(noSize.url("/"), false, 0777).isError);
  // Without SIZE, exists needs another way to find out. The folder listing at the end checks that
  // this way neither creates nor removes a file.
  EXPECT_TRUE(other.exists("take.bin"));
  EXPECT_FALSE(other.exists("gone.bin"));
  EXPECT_EQ(noSize.home.entries(), std::set<std::string>{"take.bin"});
}

TEST(FtpClient, ActiveAndPassiveWholeFileTransfers) {
  LocalFtpServer server;
  TemporaryFolder local;
  const std::string bytes = pattern(100000);
  writeFile(local.file("up.bin"), bytes);
  for (int mode : {FTPLIB_PASSIVE, FTPLIB_PORT}) {
    FtpHandle* control = nullptr;
    ASSERT_TRUE(FtpConnectHost(server.host().c_str(), &control));
    ASSERT_TRUE(FtpLogOn("user", "Secr3tWord", control));
    ASSERT_TRUE(FtpSetOption(FTPLIB_CONNMODE, mode, control));
    ASSERT_TRUE(FtpPutFile(local.file("up.bin").c_str(), "stored.bin", FTPLIB_IMAGE, control)) << mode;
    EXPECT_EQ(readFile(server.home.file("stored.bin")), bytes);
    ASSERT_TRUE(FtpGetFile(local.file("down.bin").c_str(), "stored.bin", FTPLIB_IMAGE, control));
    EXPECT_EQ(readFile(local.file("down.bin")), bytes);
    int size = 0;
    EXPECT_TRUE(FtpFileSize("stored.bin", &size, FTPLIB_IMAGE, control));
    EXPECT_EQ(size, 100000);
    char text[64];
    EXPECT_TRUE(FtpSystemType(text, sizeof text, control));
    EXPECT_STREQ(text, "UNIX");
    EXPECT_TRUE(FtpModTime("stored.bin", text, 5, control));
    EXPECT_EQ(std::strlen(text), 4u);
    EXPECT_TRUE(FtpCurrentDir(text, sizeof text, control));
    EXPECT_STREQ(text, "/");
    EXPECT_TRUE(FtpQuitHost(control));
  }
}

TEST(FtpClient, CommandLinesAreBoundedAndNeverCarryLineBreaks) {
  LocalFtpServer server;
  FtpHandle* control = nullptr;
  ASSERT_TRUE(FtpConnectHost(server.host().c_str(), &control));
  ASSERT_TRUE(FtpLogOn("user", "Secr3tWord", control));
  EXPECT_FALSE(FtpLogOn(std::string(58, 'u').c_str(), "x", control));
  FtpHandle* data = nullptr;
  // RETR plus a path of 248 chars is the longest line; 249 is refused after
  // the port was opened, 251 before.
  writeFile(server.home.file(std::string(248, 'a')), "a");
  // "RETR " plus 248 characters plus CR LF is 5 + 248 + 2 = 255 characters.
  EXPECT_TRUE(FtpOpenData(std::string(248, 'a').c_str(), FTPLIB_FILE_READ, FTPLIB_IMAGE, control, &data));
  char byte = 0;
  EXPECT_EQ(FtpReadData(&byte, 1, data), 1);
  EXPECT_TRUE(FtpCloseData(data));
  EXPECT_FALSE(FtpOpenData(std::string(249, 'a').c_str(), FTPLIB_FILE_READ, FTPLIB_IMAGE, control, &data));
  EXPECT_FALSE(FtpOpenData(std::string(251, 'a').c_str(), FTPLIB_FILE_READ, FTPLIB_IMAGE, control, &data));
  // A line break in a name would end the command early, and the server would take the rest as
  // another command. The embedded zero below needs the explicit length, or the string would stop
  // at "a".
  EXPECT_FALSE(FtpDelete("x\r\nDELE important", control));
  EXPECT_FALSE(FtpMakeDir("a\nb", control));
  EXPECT_FALSE(FtpRmdir(std::string("a\0b", 3), control, true));
  // The control connection is still in step after the refusals.
  EXPECT_TRUE(FtpMakeDir("made", control));
  EXPECT_TRUE(FtpRmdir("made", control, false));
  EXPECT_FALSE(std::filesystem::exists(server.home.path() + "/made"));
  EXPECT_TRUE(FtpQuitHost(control));
}

namespace {

// Runs the given replies on one end of a socket pair while the client reads
// the other end.
struct ScriptedControl {
  // The replies wait in the socket before the client sends its first command, so it consumes them
  // in order. The 2000 ms limit keeps a test from hanging when the script holds too few.
  explicit ScriptedControl(std::string replies) {
    socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
    FtpAttachControl(ends[0], &control);
    FtpSetOption(FTPLIB_TIMEOUT, 2000, control);
    if (!replies.empty()) {
      // EXPECT is needed here, because ASSERT contains a return statement that does not compile in
      // a constructor.
      EXPECT_EQ(write(ends[1], replies.data(), replies.size()), static_cast<ssize_t>(replies.size()));
    }
  }
  ~ScriptedControl() {
    FtpCloseData(control);
    close(ends[1]);
  }
  int ends[2] = {-1, -1};
  FtpHandle* control = nullptr;
};

}  // namespace

TEST(FtpClient, FaultyRepliesFailCleanly) {
  {
    ScriptedControl peer("227 Entering Passive Mode 127,0,0,1,4,1\r\n200 still here\r\n");
    FtpSetOption(FTPLIB_CONNMODE, FTPLIB_PASSIVE, peer.control);
    FtpHandle* data = nullptr;
    EXPECT_FALSE(FtpOpenData("x", FTPLIB_FILE_READ, FTPLIB_IMAGE, peer.control, &data));
  }
  {
    // The first reply answers the transfer type command, the second the size query. Digits
    // followed by letters are not a size, so 12 must not be accepted.
    ScriptedControl peer("200 type\r\n213 12abc\r\n");
    int size = 7;
    EXPECT_FALSE(FtpFileSize("x", &size, FTPLIB_IMAGE, peer.control));
  }
  {
    ScriptedControl peer("200 type\r\n213 -5\r\n");
    int size = 7;
    EXPECT_FALSE(FtpFileSize("x", &size, FTPLIB_IMAGE, peer.control));
    EXPECT_EQ(size, 7);
  }
  {
    ScriptedControl peer("257 no quotes at all\r\n");
    char directory[16] = "unchanged";
    EXPECT_FALSE(FtpCurrentDir(directory, sizeof directory, peer.control));
  }
  {
    ScriptedControl peer("257 \"/a/very/long/folder/name\"\r\n");
    // Eight bytes hold "/a/very" and the terminating zero; a longer name is cut, not refused.
    char directory[8];
    EXPECT_TRUE(FtpCurrentDir(directory, sizeof directory, peer.control));
    EXPECT_STREQ(directory, "/a/very");
  }
  {
    // A line without end longer than the reply text yields an empty reply.
    ScriptedControl peer(std::string(300, '2'));
    EXPECT_FALSE(FtpParentDir(peer.control));
    EXPECT_STREQ(FtpReplyText(peer.control), "");
  }
  {
    // A hyphen after the code marks a reply that goes on until the same code is followed by a
    // space. The last line is the one kept, with its CR LF turned into a single line feed.
    ScriptedControl peer("230-first\r\n230-second\r\n230 last\r\n");
    EXPECT_TRUE(FtpParentDir(peer.control));
    EXPECT_STREQ(FtpReplyText(peer.control), "230 last\n");
  }
  {
    ScriptedControl peer("215 ");  // truncated, then the peer closes
    close(peer.ends[1]);
    // Keeps the destructor from closing a descriptor number that may by then belong to something
    // else.
    peer.ends[1] = -1;
    char type[16];
    EXPECT_FALSE(FtpSystemType(type, sizeof type, peer.control));
  }
}

namespace {

void checkBrokenTransfer(const char* mode) {
  TemporaryFolder logs;
  BackgroundProgram peer({pythonInterpreter(), LUMORA_SOURCE_DIR "/tests/fileio/FtpScriptedPeer.py", "--mode", mode},
                         logs.file("peer.log"));
  const std::string port = peer.readLine();
  ASSERT_FALSE(port.empty());
  // A short bound for this test only; the default comes back however it ends.
  struct ShortTimeout {
    ShortTimeout() { FtpSetDefaultTimeout(300); }
    ~ShortTimeout() { FtpSetDefaultTimeout(60000); }
  } shortTimeout;
  // Created after the short limit is set and destroyed before the default returns, so the
  // connection spends its whole life under the 300 ms limit.
  FileSystemUrl fs;
  ASSERT_FALSE(fs.openUrl("ftp://user:x@127.0.0.1:" + port + "/", false, 0777).isError);
  char data[10];
  ASSERT_FALSE(fs.fileOpen("f.bin", 0, 0777).isError);
  // The client gets five bytes before the peer falls silent or closes. Silence ends the read
  // through the time limit, and both cases must give the same message.
  EXPECT_EQ(fs.fileRead(data, 0, 10).message, "Failed to read '/f.bin' (could only read 5 bytes of 10).");
}

}  // namespace

TEST(FtpClient, ServerFallingSilentOrClosingMidTransferEndsTheReadWithAnError) {
  for (const char* mode : {"silent-transfer", "close-transfer"}) {
    SCOPED_TRACE(mode);
    checkBrokenTransfer(mode);
  }
}
