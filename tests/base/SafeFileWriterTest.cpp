#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"

#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <set>
#include <string>

namespace {

using TestSupport::FileSizeLimit;
using TestSupport::readFile;
using TestSupport::TemporaryFolder;
using TestSupport::writeFile;

mode_t permissions(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

TEST(SafeFileWriter, WritesNewFilesAndReplacesOldOnesKeepingTheirPermissions) {
  TemporaryFolder folder;
  const std::string path = folder.file("look.xml");
  ASSERT_FALSE(SafeFileWriter::writeFile(path, "first").isError);
  EXPECT_EQ(readFile(path), "first");
  EXPECT_EQ(permissions(path), 0666 & ~currentUmask());

  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  SafeFileWriter writer(path);
  ASSERT_FALSE(writer.open().isError);
  std::fprintf(writer.file(), "%s", "se");
  writer.stream() << "co";
  writer.write("nd");
  EXPECT_EQ(readFile(path), "first") << "the old file stays until commit";
  ASSERT_FALSE(writer.commit().isError);
  EXPECT_EQ(readFile(path), "second");
  EXPECT_EQ(permissions(path), 0640u);
  EXPECT_EQ(folder.entries(), std::set<std::string>{"look.xml"});
}

// However the new content fails to reach the disk, the error comes back and
// the old file is byte for byte what it was, with no temporary left behind.
TEST(SafeFileWriter, AnyFailureKeepsTheOldFile) {
  const std::string big(1 << 20, 'x');
  struct Case {
    const char* name;
    std::function<ErrorValue(const std::string&)> save;
  } cases[] = {
      // Fits the C stream's buffer: the failure shows only when it is flushed.
      {"small buffer", [](const std::string& path) { return SafeFileWriter::writeFile(path, "0123456789abcdef"); }},
      {"large buffer", [&](const std::string& path) { return SafeFileWriter::writeFile(path, big); }},
      {"stream",
       [&](const std::string& path) {
         SafeFileWriter writer(path);
         ErrorValue opened = writer.open();
         if (opened.isError) return opened;
         writer.stream() << big << 42;
         return writer.commit();
       }},
      {"C stream",
       [](const std::string& path) {
         SafeFileWriter writer(path);
         ErrorValue opened = writer.open();
         if (opened.isError) return opened;
         std::fprintf(writer.file(), "%s %d\n", "a line longer than the limit", 42);
         return writer.commit();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const std::string path = folder.file("old.cube");
    writeFile(path, "old");
    ErrorValue result;
    {
      FileSizeLimit limit(8);
      result = c.save(path);
    }
    EXPECT_TRUE(result.isError);
    EXPECT_NE(result.message.find("File too large"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"old.cube"});
  }
}

TEST(SafeFileWriter, AWriterLeftWithoutCommitChangesNothing) {
  TemporaryFolder folder;
  const std::string path = folder.file("settings.config");
  writeFile(path, "old");
  {
    SafeFileWriter writer(path);
    ASSERT_FALSE(writer.open().isError);
    writer.write("new");
  }
  EXPECT_EQ(readFile(path), "old");
  EXPECT_EQ(folder.entries(), std::set<std::string>{"settings.config"});

  const std::string missing = folder.file("no such folder/file.txt");
  const ErrorValue result = SafeFileWriter::writeFile(missing, "text");
  EXPECT_EQ(result.message, "Cannot create \"" + missing + "\": No such file or directory");
  EXPECT_EQ(folder.entries(), std::set<std::string>{"settings.config"});
}

TEST(SafeFileWriter, DevicesAreWrittenInPlaceAndLinksFollowed) {
  EXPECT_EQ(SafeFileWriter::writeFile("/dev/full", "text").message,
            "Cannot write \"/dev/full\": No space left on device");
  EXPECT_FALSE(SafeFileWriter::writeFile("/dev/null", "text").isError);
  struct stat status {};
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));

  TemporaryFolder folder;
  const std::string target = folder.file("target.lut");
  const std::string link = folder.file("link.lut");
  writeFile(target, "old");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_FALSE(SafeFileWriter::writeFile(link, "new").isError);
  EXPECT_EQ(readFile(target), "new");
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// A link at the name of a file the program names itself is replaced by the
// new file, dangling or not; what it points to is left as it was.
TEST(SafeFileWriter, OwnNamesReplaceLinksInsteadOfWritingThroughThem) {
  TemporaryFolder folder;
  const std::string target = folder.file("target.kvl");
  const std::string link = folder.file("link.kvl");
  const std::string dangling = folder.file("dangling.kvl");
  writeFile(target, "theirs");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink(folder.file("absent.kvl").c_str(), dangling.c_str()), 0);
  for (const std::string& path : {link, dangling}) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(SafeFileWriter::writeFile(path, "ours", SafeFileWriter::Links::Replace).isError);
    struct stat status {};
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(readFile(path), "ours");
  }
  EXPECT_EQ(readFile(target), "theirs");
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"target.kvl", "link.kvl", "dangling.kvl"}));
  EXPECT_FALSE(SafeFileWriter::writeFile("/dev/null", "text", SafeFileWriter::Links::Replace).isError);
}

// A pipe at the name, whoever named it, is refused when no program reads it:
// the write never waits for a reader that may never come, and the pipe stays.
TEST(SafeFileWriter, APipeNobodyReadsIsRefusedAtOnce) {
  TemporaryFolder folder;
  const std::string pipe = folder.file("report.csv");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const SafeFileWriter::Links links : {SafeFileWriter::Links::Follow, SafeFileWriter::Links::Replace}) {
    auto written = std::async(std::launch::async, [&] { return SafeFileWriter::writeFile(pipe, "rows", links); });
    if (written.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the write waits for a reader";
      // A reader lets the waiting writer finish.
      const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
      written.wait();
      ::close(reader);
      continue;
    }
    EXPECT_EQ(written.get().message, "Cannot create \"" + pipe + "\": No such device or address");
    struct stat status {};
    ASSERT_EQ(lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
  }
  EXPECT_EQ(folder.entries(), std::set<std::string>{"report.csv"});
}

// The temporary's name is short: a name as long as the folder allows is saved.
TEST(SafeFileWriter, NamesOfTheLongestLengthAreSaved) {
  TemporaryFolder folder;
  const std::string name = std::string(251, 'n') + ".cdl";
  const std::string path = folder.file(name);
  ASSERT_FALSE(SafeFileWriter::writeFile(path, "first").isError);
  const ErrorValue replaced = SafeFileWriter::writeFile(path, "second");
  ASSERT_FALSE(replaced.isError) << replaced.message;
  EXPECT_EQ(readFile(path), "second");
  EXPECT_EQ(folder.entries(), std::set<std::string>{name});
}

// A new file never replaces an entry: at its commit it takes the first free
// name of its list, past a link (even a dangling one, never followed), a
// folder and a name another writer took meanwhile; no name is held before
// then. A device at the first name takes the bytes.
TEST(SafeFileWriter, NewFilesTakeTheFirstFreeNameAtTheirCommit) {
  TemporaryFolder folder;
  const auto names = [&folder](unsigned n) { return folder.file("report" + std::to_string(n) + ".csv"); };
  writeFile(names(0), "kept");
  ASSERT_EQ(symlink(folder.file("elsewhere").c_str(), names(1).c_str()), 0);
  ASSERT_EQ(mkdir(names(2).c_str(), 0700), 0);
  SafeFileWriter writer(names);
  ASSERT_FALSE(writer.open().isError);
  writer.write("new");
  EXPECT_EQ(folder.entries().size(), 4u) << "only the temporary is added before the commit";
  writeFile(names(3), "meanwhile");
  ASSERT_FALSE(writer.commit().isError);
  EXPECT_EQ(writer.path(), names(4));
  EXPECT_EQ(readFile(names(4)), "new");
  EXPECT_EQ(readFile(names(0)), "kept");
  EXPECT_EQ(readFile(names(3)), "meanwhile");
  EXPECT_EQ(folder.entries().size(), 5u);

  SafeFileWriter device([](unsigned n) { return n == 0 ? std::string("/dev/null") : "/dev/null" + std::to_string(n); });
  ASSERT_FALSE(device.open().isError);
  device.write("gone");
  ASSERT_FALSE(device.commit().isError);
  EXPECT_EQ(device.path(), "/dev/null");
}

// A writer killed before its commit leaves its temporary; the next commit in
// that folder removes it once it has lain unchanged for a while. Temporaries
// of live processes, fresh ones and names of any other form stay.
TEST(SafeFileWriter, TemporariesOfKilledWritersAreRemovedByTheNextCommit) {
  TemporaryFolder folder;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SafeFileWriter writer(folder.file("look.cube"));
    if (!writer.open().isError) writer.write(std::string(1 << 20, 'x'));
    std::fflush(writer.file());
    std::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string dead = std::to_string(child);
  const std::string own = std::to_string(getpid());
  ASSERT_EQ(folder.entries().size(), 1u);
  const std::string left = *folder.entries().begin();
  ASSERT_EQ(left.rfind(".lumora-" + dead + "-", 0), 0u) << left;
  const std::set<std::string> kept{".lumora-" + own + "-900.tmp", ".lumora-" + dead + "-x.tmp", ".lumora-notes.tmp",
                                   "look.cube.tmp" + dead + "-0"};
  for (const std::string& name : kept) writeFile(folder.file(name), "keep");
  const timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 11 * 60, 0}};
  for (const std::string& name : kept) ASSERT_EQ(utimensat(AT_FDCWD, folder.file(name).c_str(), old, 0), 0);
  const std::string fresh = ".lumora-" + dead + "-1.tmp";
  writeFile(folder.file(fresh), "in progress elsewhere");

  ASSERT_FALSE(SafeFileWriter::writeFile(folder.file("look.cube"), "new").isError);
  std::set<std::string> expected = kept;
  expected.insert({fresh, left, "look.cube"});
  EXPECT_EQ(folder.entries(), expected) << "a fresh temporary stays";

  ASSERT_EQ(utimensat(AT_FDCWD, folder.file(left).c_str(), old, 0), 0);
  ASSERT_FALSE(SafeFileWriter::writeFile(folder.file("look.cube"), "newer").isError);
  expected.erase(left);
  EXPECT_EQ(folder.entries(), expected);
}

}  // namespace
