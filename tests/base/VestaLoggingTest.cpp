/*
 * Checks the logger, its outputs and the error value. The first tests build loggers of their own
 * and attach an output that records lines or a file that rotates; a line passes the logger's level
 * switches first and then those of the output. The last test drives the one process-wide logger
 * through its free functions. Its steps build on each other, so their order matters.
 */
#include "base/vesta/BasicLogger.h"
#include "base/vesta/BasicLoggerFile.h"
#include "base/vesta/ErrorValue.h"
#include "base/vesta/Logging.h"

#include "ScopedEnvironment.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TestSupport::readFile;
using TestSupport::TemporaryFolder;
using TestSupport::writeFile;

using VestaLogging::BasicLogger;
using VestaLogging::BasicLoggerFile;
using VestaLogging::BasicLoggerOutput;

// Gives bare names without the folder. A set makes the comparison independent of the order in
// which the directory is listed, which is unspecified.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Gathers text until a line feed arrives, so that a line written in several pieces counts as one
// entry. It also counts the calls made before writing, which come even for lines that this output
// then hides.
class Recording : public BasicLoggerOutput {
 public:
  Recording() : BasicLoggerOutput("recording") {}
  void write(const char* text) override {
    pending += text;
    // The time stamp has 19 characters. A line of 28 keeps substr(19, 8), for example " ERR: e1".
    if (pending.back() == '\n') {
      // Drop the time stamp and the line feed.
      lines.push_back(pending.substr(19, pending.size() - 20));
      pending.clear();
    }
  }
  void beforeWrite(const char*) override { ++beforeWriteCalls; }
  std::vector<std::string> lines;
  int beforeWriteCalls = 0;

 private:
  std::string pending;
};

TEST(VestaLogger, TagsAndCutting) {
  BasicLogger logger;
  auto* out = new Recording;
  logger.addOutput(out);
  // A null output must not disturb the lines logged after it.
  logger.addOutput(nullptr);
  logger.log(0, "e%d", 1);
  logger.log(1, "w");
  logger.log(2, "i");
  logger.log(3, "d1");
  logger.log(4, "d2");
  // Levels run from 0 to 4. This line is dropped, so seven calls leave six lines.
  logger.log(5, "never");
  logger.log(2, "%s", std::string(600, 'x').c_str());
  ASSERT_EQ(out->lines.size(), 6u);
  EXPECT_EQ(out->lines[0], " ERR: e1");
  EXPECT_EQ(out->lines[1], " WARN: w");
  EXPECT_EQ(out->lines[2], " INFO: i");
  EXPECT_EQ(out->lines[3], " DBG1: d1");
  EXPECT_EQ(out->lines[4], " DBG2: d2");
  // The limit of 511 characters applies to the message alone; stamp and tag come on top.
  EXPECT_EQ(out->lines[5], " INFO: " + std::string(511, 'x'));
  EXPECT_EQ(logger.name(), nullptr);
}

TEST(VestaLogger, OutputSwitchesAndTheRotationCheck) {
  BasicLogger logger;
  auto* out = new Recording;
  out->setLevelEnabled(3, false);
  logger.addOutput(out);  // keeps its own switches
  EXPECT_FALSE(out->isLevelEnabled(3));

  logger.log(3, "hidden");
  EXPECT_TRUE(out->lines.empty());
  EXPECT_EQ(out->beforeWriteCalls, 1);  // the rotation check still ran

  logger.setLevelEnabled(3, false);
  logger.log(3, "hidden");
  EXPECT_EQ(out->beforeWriteCalls, 1);  // now the logger skips the output
  EXPECT_FALSE(logger.isLevelEnabled(3));

  // This reaches the outputs as well: level 3 was switched off on the output itself, yet the next
  // line is shown.
  logger.setAllLevelsEnabled(true);
  logger.log(3, "shown");
  EXPECT_EQ(out->lines, (std::vector<std::string>{" DBG1: shown"}));
  // A level out of range is ignored and leaves the others as they were.
  logger.setLevelEnabled(9, false);
  EXPECT_TRUE(logger.isLevelEnabled(0));
}

TEST(VestaLogger, FileOutputRotatesOnHiddenLevelsToo) {
  TemporaryFolder folder;
  std::string path = folder.file("qt.log");
  BasicLogger logger;
  auto* file = new BasicLoggerFile(path.c_str(), true, 2, 60);
  file->setLevelEnabled(3, false);
  logger.addOutput(file);
  // The 27 bytes are 19 for the stamp, 7 for " INFO: " and 1 for the line feed, so the file holds
  // 47 of its 60 bytes.
  logger.log(2, "%s", std::string(20, 'a').c_str());  // 20 + 27 bytes
  logger.log(3, "%s", std::string(20, 'b').c_str());  // 20 + 47 > 60: rotates, writes nothing
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"qt.log", "qt001.log"}));
  EXPECT_EQ(readFile(path), "");
  EXPECT_EQ(readFile(folder.file("qt001.log")).substr(19),
            " INFO: " + std::string(20, 'a') + "\n");
}

TEST(VestaErrorValue, FormattingAndCopies) {
  VestaLib::ErrorValue value(7, "%s", std::string(1500, 'm').c_str());
  // The error value cuts at 1023 characters, later than the logger with its 511.
  EXPECT_EQ(value.message.size(), 1023u);
  EXPECT_EQ(value.code, 7);
  EXPECT_EQ(value.isError, 1);

  VestaLib::ErrorValue empty(nullptr);
  EXPECT_EQ(empty.getMessage(), "");
  EXPECT_EQ(empty.isError, 1);

  // The call changes the object itself and also returns it; the copy then has a text of its own.
  VestaLib::ErrorValue copy = empty.set(3, "now %d", 3);
  copy.message = "changed";
  EXPECT_EQ(empty.message, "now 3");
  EXPECT_EQ(empty.code, 3);
  // Assigning a plain text drops the earlier code 3 and leaves 0.
  EXPECT_EQ(empty.assign("text").code, 0);
  EXPECT_EQ(empty.message, "text");

  // Assigning a value to itself must not lose its text.
  value = value;
  EXPECT_EQ(value.message.size(), 1023u);
}

// The process's QuickTime-layer logger is made once per process; its file
// goes to the program's state folder, made on first use, and never into the
// working folder. Everything that needs the one logger is checked here.
TEST(VestaLogging, FirstUseCreatesVestaMessagesInTheStateFolder) {
  TemporaryFolder folder;
  const std::string work = folder.file("work");
  const std::string state = folder.file("state/test_base");
  std::filesystem::create_directory(work);
  ScopedEnvironment env;
  // Has to come before the first log call of the process, since the logger picks its file then and
  // keeps it.
  env.set("XDG_STATE_HOME", folder.file("state"));
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // From an empty working folder, a file written to the wrong place shows up in the checks below.
  ASSERT_EQ(chdir(work.c_str()), 0);

  testing::internal::CaptureStdout();
  VestaLogging::vestaLogInfo("opened %s", "A001.mov");
  std::string console = testing::internal::GetCapturedStdout();
  auto logger = VestaLogging::getLogger();
  // Goes back before the other checks, so that a failed one does not leave later tests in this
  // folder.
  ASSERT_EQ(chdir(previous), 0);

  EXPECT_EQ(console.substr(19), " INFO: opened A001.mov\n");
  // Console and file get the same bytes, time stamp included.
  EXPECT_EQ(readFile(state + "/vestaMessages"), console);
  EXPECT_TRUE(std::filesystem::is_empty(work));

  // 20 lines of 511 characters exceed 10000 bytes: the file rotates beside itself.
  testing::internal::CaptureStdout();
  // Each line takes 19 + 7 + 511 + 1 = 538 bytes, so 20 of them make 10760: enough for one
  // rotation but not for two.
  for (int i = 0; i < 20; ++i) VestaLogging::vestaLogDebug1("%s", std::string(600, 'a' + i).c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(namesIn(state),
            (std::set<std::string>{"vestaMessages", "vestaMessages001"}));
  // The older lines move to the numbered file, so the very first line now opens that one.
  EXPECT_EQ(readFile(state + "/vestaMessages001").substr(0, console.size()), console);
  EXPECT_TRUE(std::filesystem::is_empty(work));

  // The same logger serves every later call.
  VestaLogging::createLogger("elsewhere");
  EXPECT_EQ(VestaLogging::getLogger(), logger);

  testing::internal::CaptureStdout();
  VestaLib::ErrorValue error = VestaLogging::makeError(
      7, "C:\\build\\src\\QtMovie.cpp", 120, "int __cdecl Nuq::QtMovie::open(const char *)", "bad atom %s",
      "moov");
  std::string errorLine = testing::internal::GetCapturedStdout();
  // Of the path only the file name stays; of the signature, the return type, calling convention
  // and parameters go.
  EXPECT_EQ(error.message, "[QtMovie.cpp:120][Nuq::QtMovie::open][7] bad atom moov");
  EXPECT_EQ(error.code, 7);
  // Making the error also logs it, at error level, so callers need not log it again.
  EXPECT_EQ(errorLine.substr(19), " ERR: " + error.message + "\n");

  // A signature with a control character before its parameters stays whole.
  testing::internal::CaptureStdout();
  VestaLib::ErrorValue whole = VestaLogging::makeError(1, "/src/a.cpp", 1, "void\tf(int)", "m");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(whole.message, "[a.cpp:1][void\tf(int)][1] m");

  testing::internal::CaptureStdout();
  VestaLogging::vestaLogWarning("%s", std::string(3000, 'w').c_str());
  VestaLogging::vestaLogDebug2("last");
  std::string tail = testing::internal::GetCapturedStdout();
  EXPECT_NE(tail.find(" WARN: " + std::string(511, 'w') + "\n"), std::string::npos);
  EXPECT_NE(tail.find(" DBG2: last\n"), std::string::npos);

  // A level switched off on the console still reaches the file.
  VestaLogging::setConsoleLevelEnabled(VestaLogging::Debug2, false);
  testing::internal::CaptureStdout();
  VestaLogging::vestaLogDebug2("file only");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The switch belongs to the one logger of the process and would stay off for whatever runs
  // later.
  VestaLogging::setConsoleLevelEnabled(VestaLogging::Debug2, true);
  const std::string file = readFile(state + "/vestaMessages");
  EXPECT_NE(file.find(" DBG2: file only\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(work));
}

}  // namespace
