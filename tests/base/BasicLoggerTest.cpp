/*
 * Exercises the logger from single entries up to rotating files and concurrent writers. Some tests
 * build a local BasicLogger and attach a RecordingOutput, which keeps the written entries for
 * inspection. Others go through the process-wide logger behind instance(), whose outputs and
 * console levels are shared state, and compare captured stdout with files in a temporary folder.
 * Expected lines are compared after afterTimeStamp() has cut the time stamp, since that part
 * changes from run to run.
 */
#include "base/BasicLogger.h"
#include "base/BasicLoggerFile.h"

#include "LoggerTestSupport.h"
#include "ScopedEnvironment.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/RecordingOutput.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using TestSupport::readFile;
using TestSupport::RecordingOutput;
using TestSupport::TemporaryFolder;
using TestSupport::writeFile;

// A final line feed ends the last line and adds no empty one, so "a\nb\n" gives two lines and
// empty text gives none. The count therefore can't tell whether the last line was terminated.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(LoggerTest, LinesHaveTheTimeStampTagTextGrammar) {
  TemporaryFolder folder;
  std::string path = folder.file("app.log");
  BasicLogger::addFileOutput(path.c_str(), false, 0, 0);
  BasicLogger* logger = BasicLogger::instance();
  testing::internal::CaptureStdout();
  logger->error("clip %s failed", "A001");
  logger->warning("%d%%", 50);
  logger->message("plain");
  logger->debug("%s", "");
  std::string console = testing::internal::GetCapturedStdout();

  std::string file = readFile(path);
  // The comparison includes the time stamps, so both outputs must get the same stamp for a
  // message; stamps taken separately could differ when the second changes between them.
  EXPECT_EQ(console, file);
  std::vector<std::string> lines = linesOf(file);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(afterTimeStamp(lines[0]), " ERR: clip A001 failed");
  EXPECT_EQ(afterTimeStamp(lines[1]), " WAR: 50%");
  EXPECT_EQ(afterTimeStamp(lines[2]), " MSG: plain");
  EXPECT_EQ(afterTimeStamp(lines[3]), " DBG: ");

  // An independent reader checks the grammar of every line.
  const char* script =
      "import re, sys\n"
      "pattern = re.compile(r'\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d (ERR|WAR|MSG|DBG): .*')\n"
      "data = open(sys.argv[1], encoding='utf-8').read()\n"
      "assert data.endswith('\\n')\n"
      "lines = data[:-1].split('\\n')\n"
      "print(sum(1 for l in lines if pattern.fullmatch(l)), len(lines))\n";
  std::string output;
  // With -c the path arrives as sys.argv[1]. A failed assert in the script ends it with a nonzero
  // exit code, and the two printed numbers are matching lines and total lines, so "4 4" means none
  // broke the pattern.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-S", "-c", script, path}, &output), 0);
  EXPECT_EQ(output, "4 4\n");
}

TEST_F(LoggerTest, LineLengthFromTheEnvironment) {
  struct Case {
    const char* value;  // null: unset
    int lineLength;
  };
  // Unset, zero, negative and non-numeric values fall back to 512, while 100 is taken as it is.
  // 2000000000 still fits a 32-bit int, so that case tests the upper limit and not a failed
  // conversion.
  const Case cases[] = {{nullptr, 512}, {"0", 512},   {"-5", 512},
                        {"abc", 512},   {"100", 100}, {"2000000000", BasicLogger::kMaxLineLength}};
  for (const Case& c : cases) {
    ScopedEnvironment env;
    if (c.value != nullptr) {
      env.set("KOVA_LOGGER_LINELEN", c.value);
    } else {
      env.unset("KOVA_LOGGER_LINELEN");
    }
    BasicLogger logger;
    EXPECT_EQ(logger.getLineLength(), c.lineLength) << (c.value ? c.value : "unset");
  }
}

// The limit covers the message text alone, not the time stamp, tag or line feed. A length of 100
// leaves room for 99 characters: the 99 b's pass whole, while 100 a's lose one and 5000 c's are
// cut to 99.
TEST_F(LoggerTest, MessagesAreCutToLineLengthMinusOne) {
  ScopedEnvironment env;
  env.set("KOVA_LOGGER_LINELEN", "100");
  BasicLogger logger;
  RecordingOutput out;
  logger.addOutput(&out);
  logger.message("%s", std::string(100, 'a').c_str());
  logger.message("%s", std::string(99, 'b').c_str());
  logger.message("%s", std::string(5000, 'c').c_str());
  ASSERT_EQ(out.entries().size(), 3u);
  EXPECT_EQ(afterTimeStamp(out.entries()[0]), " MSG: " + std::string(99, 'a') + "\n");
  EXPECT_EQ(afterTimeStamp(out.entries()[1]), " MSG: " + std::string(99, 'b') + "\n");
  EXPECT_EQ(afterTimeStamp(out.entries()[2]), " MSG: " + std::string(99, 'c') + "\n");
}

// Calls the va_list form, as ErrorObject does.
void logErrorV(BasicLogger& logger, const char* format, ...) {
  va_list args;
  va_start(args, format);
  logger.errorV(format, args);
  va_end(args);
}

// A null format counts as empty text, so the entry still consists of tag, space and line feed.
TEST_F(LoggerTest, NullFormatStillWritesTheLine) {
  BasicLogger logger;
  RecordingOutput out;
  logger.addOutput(&out);
  logErrorV(logger, nullptr);
  ASSERT_EQ(out.entries().size(), 1u);
  EXPECT_EQ(afterTimeStamp(out.entries()[0]), " ERR: \n");
}

TEST_F(LoggerTest, LevelSwitchesOfLoggerAndOutputs) {
  BasicLogger logger;
  RecordingOutput console;
  RecordingOutput file;
  logger.addOutput(&console);
  logger.addOutput(&file);

  // The logger's own switch stops both the variadic and the va_list form before either output sees
  // an entry.
  logger.setErrorEnabled(false);
  logger.error("dropped");
  logErrorV(logger, "dropped too");
  EXPECT_TRUE(console.entries().empty());
  EXPECT_TRUE(file.entries().empty());

  // The order matters: a logger setter also reaches the switches of outputs already added, so
  // switching the logger on after the console output was turned off would turn that output on
  // again.
  logger.setErrorEnabled(true);
  console.setErrorEnabled(false);
  logErrorV(logger, "only in the file");
  EXPECT_TRUE(console.entries().empty());
  ASSERT_EQ(file.entries().size(), 1u);

  logger.setAllEnabled(false);
  EXPECT_TRUE(logger.allLevelsDisabled());
  logger.setDebugEnabled(true);
  EXPECT_FALSE(logger.allLevelsDisabled());
  EXPECT_TRUE(logger.isDebugEnabled());
  EXPECT_FALSE(logger.isWarningEnabled());
}

// The hook runs before an accepted entry is written. If an entry with an invalid level reached it,
// a rotating file could be rotated for a line that never gets written.
TEST_F(LoggerTest, UnknownLevelWritesNothingAndSkipsTheRotationHook) {
  RecordingOutput out;
  out.writeEntry(7, "x");
  out.writeEntry(-1, "x");
  EXPECT_TRUE(out.entries().empty());
  EXPECT_EQ(out.beforeWriteCalls(), 0);
  out.writeEntry(LogMsg, "x");
  EXPECT_EQ(out.beforeWriteCalls(), 1);
}

TEST_F(LoggerTest, AddedOutputsTakeTheLoggersSwitches) {
  BasicLogger logger;
  // Adding null must leave the logger usable for the calls that follow.
  logger.addOutput(nullptr);
  logger.setWarningEnabled(false);
  RecordingOutput out;
  logger.addOutput(&out);
  // Adding the output copied the logger's switches to it: warnings were already off, errors still
  // on.
  EXPECT_FALSE(out.isEnabled(LogWar));
  EXPECT_TRUE(out.isEnabled(LogErr));
  logger.setWarningEnabled(true);
  logger.warning("w");
  EXPECT_EQ(out.entries().size(), 1u);
  // Once cleared, the output gets nothing more, so its count stays at 1. It is a stack object, so
  // the logger must not delete it.
  logger.clearOutputs();
  logger.warning("w");
  EXPECT_EQ(out.entries().size(), 1u);
}

TEST_F(LoggerTest, FacilityCreatesOneLoggerForAllThreads) {
  // Sized before the threads start, so no reallocation can happen while they run. Each thread
  // writes its own element without a lock, and the joins make those writes visible to the checks.
  std::vector<BasicLogger*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = BasicLogger::instance(); });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (BasicLogger* logger : seen) EXPECT_EQ(logger, seen[0]);
  EXPECT_EQ(BasicLogger::instance(), seen[0]);
}

// setInstance() installs a logger without taking ownership: the unique_ptr stays the owner and
// release() merely forgets the pointer. Because the object is still alive at the last check, the
// newly created logger can't happen to reuse its address.
TEST_F(LoggerTest, InstalledLoggerIsNotDeletedByRelease) {
  auto own = std::make_unique<BasicLogger>();
  BasicLogger::setInstance(own.get());
  EXPECT_EQ(BasicLogger::instance(), own.get());
  BasicLogger::release();
  // Still alive: using it must be fine.
  RecordingOutput out;
  own->addOutput(&out);
  own->message("alive");
  EXPECT_EQ(out.entries().size(), 1u);
  EXPECT_NE(BasicLogger::instance(), own.get());
}

TEST_F(LoggerTest, ResetOutputsAndConsoleLevels) {
  TemporaryFolder folder;
  std::string path = folder.file("app.log");
  BasicLogger::addFileOutput(path.c_str(), false, 0, 0);
  ASSERT_NE(BasicLogger::fileOutput(), nullptr);
  // Silences the console while the file output keeps logging. After the reset the roles are
  // swapped: the file keeps its single line and the second message shows up on the console alone.
  BasicLogger::setConsoleLevels(false);
  testing::internal::CaptureStdout();
  BasicLogger::instance()->message("to the file");
  BasicLogger::resetOutputs();
  BasicLogger::setConsoleLevels(true);
  BasicLogger::instance()->message("to the console");
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(linesOf(readFile(path)).size(), 1u);
  ASSERT_EQ(linesOf(console).size(), 1u);
  EXPECT_EQ(afterTimeStamp(linesOf(console)[0]), " MSG: to the console");
}

TEST_F(LoggerTest, AnotherFileOutputReplacesTheFirst) {
  TemporaryFolder folder;
  BasicLogger::instance()->clearOutputs();
  BasicLogger::addFileOutput(folder.file("first.log").c_str(), false, 0, 0);
  BasicLogger::instance()->message("one");
  BasicLogger::addFileOutput(folder.file("second.log").c_str(), false, 0, 0);
  BasicLogger::instance()->message("two");
  // afterTimeStamp() strips one stamp at the start, so comparing the whole file also proves that
  // it holds exactly one line. Had the first output stayed attached, "two" would appear in
  // first.log as well.
  EXPECT_EQ(afterTimeStamp(readFile(folder.file("first.log"))), " MSG: one\n");
  EXPECT_EQ(afterTimeStamp(readFile(folder.file("second.log"))), " MSG: two\n");
  EXPECT_EQ(BasicLogger::fileOutput()->fileName(), folder.file("second.log"));
}

// Writes messages of the given lengths to a rotating file output, each of one
// letter, the first of firstLetter and the next letters after it.
void writeMessages(BasicLoggerFile& output, const std::vector<size_t>& lengths, char firstLetter = 'a') {
  char letter = firstLetter;
  for (size_t length : lengths) output.writeEntry(LogMsg, std::string(length, letter++).c_str());
}

// Each line is time stamp (19) + tag (6) + text + line feed.
constexpr size_t kLineOverhead = 26;

TEST_F(LoggerTest, RotationKeepsTheNumberedBackups) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.file("logs"));
  std::string path = folder.file("logs/app.txt");
  BasicLoggerFile output(path.c_str(), true, 2, 100);

  // 30 + 26 = 56 bytes; the next 30-character text would make 86 <= 100; the
  // third would make 56 * 2 + 30 > 100 and rotates first.
  writeMessages(output, {30, 30});
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"logs"}));
  // The size check adds just the text length, not the 26 bytes of overhead. The second message
  // passes as 56 + 30 = 86, yet the file ends up at 112 bytes, above the limit of 100.
  EXPECT_EQ(std::filesystem::file_size(path), 2 * (30 + kLineOverhead));
  writeMessages(output, {30}, 'c');
  std::set<std::string> afterFirst;
  for (const auto& e : std::filesystem::directory_iterator(folder.file("logs"))) {
    afterFirst.insert(e.path().filename().string());
  }
  EXPECT_EQ(afterFirst, (std::set<std::string>{"app.txt", "app001.txt"}));
  EXPECT_EQ(std::filesystem::file_size(folder.file("logs/app001.txt")), 2 * (30 + kLineOverhead));

  // Every further message of 80 characters rotates.
  writeMessages(output, {80, 80, 80}, 'd');
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.file("logs"))) {
    names.insert(e.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"app.txt", "app001.txt", "app002.txt"}));
  // Newest in app.txt, the one before in 001, the one before that in 002.
  EXPECT_EQ(afterTimeStamp(readFile(path)), " MSG: " + std::string(80, 'f') + "\n");
  EXPECT_EQ(afterTimeStamp(readFile(folder.file("logs/app001.txt"))),
            " MSG: " + std::string(80, 'e') + "\n");
  EXPECT_EQ(afterTimeStamp(readFile(folder.file("logs/app002.txt"))),
            " MSG: " + std::string(80, 'd') + "\n");
}

TEST_F(LoggerTest, RotationWithoutBackupsAndWithoutFolder) {
  TemporaryFolder folder;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // The working directory belongs to the whole process, so it must be restored. The block destroys
  // the output first because its path is relative, and it uses EXPECT, which doesn't return early,
  // so the restoring chdir is still reached.
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  {
    // Even a backup count of 0 keeps one numbered file. The second and third messages both rotate
    // (66 + 40 > 50), so messages001 first holds a and is then replaced by b. Without an extension
    // the number goes at the end of the name.
    BasicLoggerFile output("messages", true, 0, 50);
    writeMessages(output, {40, 40, 40});
    EXPECT_EQ(output.fileName(), "./messages");
  }
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"messages", "messages001"}));
  EXPECT_EQ(afterTimeStamp(readFile(folder.file("messages001"))),
            " MSG: " + std::string(40, 'b') + "\n");
}

TEST_F(LoggerTest, HomeFolderFileCountsWhatItHeld) {
  TemporaryFolder folder;
  ScopedEnvironment env;
  env.set("HOME", folder.path());
  // Written before the output opens the file, so the first message must count these bytes: 90 + 20
  // > 100 rotates at once. The backup with its 90 x's also shows that opening doesn't truncate.
  writeFile(folder.file("lumora.log"), std::string(90, 'x'));
  BasicLoggerFile output("~/lumora.log", true, 1, 100);
  EXPECT_EQ(output.name(), "~/lumora.log");
  EXPECT_EQ(output.fileName(), folder.path() + "/lumora.log");
  writeMessages(output, {20});
  EXPECT_EQ(readFile(folder.file("lumora001.log")), std::string(90, 'x'));
  EXPECT_EQ(std::filesystem::file_size(folder.file("lumora.log")), 20 + kLineOverhead);
}

TEST_F(LoggerTest, UnopenableLogFileLeavesTheConsoleLogging) {
  TemporaryFolder folder;
  writeFile(folder.file("plain-file"), "x");
  // Two ways to fail: the parent folder doesn't exist, or the parent is a regular file.
  const std::string paths[] = {folder.file("missing/app.log"), folder.file("plain-file/app.log")};
  for (const std::string& path : paths) {
    BasicLogger::release();
    testing::internal::CaptureStderr();
    BasicLogger::addFileOutput(path.c_str(), true, 2, 100);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Could not open log file '" + path + "'"), std::string::npos) << errors;
    ASSERT_NE(BasicLogger::fileOutput(), nullptr);
    EXPECT_FALSE(BasicLogger::fileOutput()->isOpen());

    testing::internal::CaptureStdout();
    // Five texts of 80 characters exceed the 100-byte limit, so rotation would be due if the file
    // were open. The closed output must neither stop the console lines nor create folders or
    // backups, which the final listing confirms.
    for (int i = 0; i < 5; ++i) BasicLogger::instance()->error("%s", std::string(80, 'e').c_str());
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesOf(console).size(), 5u);
  }
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"plain-file"}));
}

TEST_F(LoggerTest, ThreadsNeverInterleaveWithinALine) {
  TemporaryFolder folder;
  std::string path = folder.file("threads.log");
  BasicLogger::instance();
  BasicLogger::setConsoleLevels(false);
  // The 3200 lines of at most 84 bytes come to under 270000 bytes: more than one 128 KiB file
  // takes, so rotation happens under load, but less than the four files can hold. Raising the
  // counts past that would drop the oldest lines and fail the checks.
  BasicLogger::addFileOutput(path.c_str(), true, 3, 128 * 1024);
  constexpr int kThreads = 8;
  constexpr int kLines = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        BasicLogger::instance()->message("thread %d line %d %s", t, i, std::string(40, 'a' + t).c_str());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // The threads must be joined first: they call instance() for each message, and after a release
  // that would create a new logger.
  BasicLogger::release();

  std::string all;
  // The highest number is the oldest file, so this order restores the order of writing.
  for (const char* name : {"threads003.log", "threads002.log", "threads001.log", "threads.log"}) {
    all += readFile(folder.file(name));
  }
  // Next line number expected from each thread. Threads may mix freely, but within one thread the
  // numbers must rise by one, so a lost, repeated or reordered line shows up.
  std::vector<int> next(kThreads, 0);
  int count = 0;
  for (const std::string& line : linesOf(all)) {
    int t = -1;
    int i = -1;
    char text[64] = {};
    // The width 63 leaves room for the terminator in text. A line torn by another thread fails to
    // give three fields, or breaks the run of 40 equal letters checked below.
    ASSERT_EQ(std::sscanf(afterTimeStamp(line).c_str(), " MSG: thread %d line %d %63s", &t, &i, text), 3) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(i, next[t]++) << line;
    EXPECT_EQ(std::string(text), std::string(40, 'a' + t)) << line;
    ++count;
  }
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
