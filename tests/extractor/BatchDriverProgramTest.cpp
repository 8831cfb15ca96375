// The batch driver program run as a separate process: a folder of a
// QuickTime clip and a camera MXF clip gives both reports, which Python's
// csv reads with the separator asked for; a single camera MXF clip runs
// without a scan; wrong command lines and failed scans end with their
// statuses, a run whose outputs failed lists them and ends with its own, a
// damaged clip of a folder is left out with its reason and its own status,
// and a run killed while it writes leaves no report behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CsvReading.h"
#include "ExtractorTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/clips/MxfDurations.h"

namespace {

// Runs the driver with arguments; its standard error (the reports) goes to
// errors. Returns the exit status.
int runDriver(const std::vector<std::string>& arguments, std::string* errors = nullptr) {
  std::vector<std::string> command{
      TestSupport::pythonInterpreter(), "-c",
      "import subprocess, sys\n"
      "r = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)\n"
      "sys.stdout.buffer.write(r.stderr)\n"
      "sys.exit(r.returncode)\n",
      LUMORA_EXTRACTOR_BATCH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::string output;
  const int status = TestSupport::runProgram(command, &output);
  if (errors) *errors = output;
  return status;
}

// A camera movie of frames frames with dynamic metadata of the current layout.
std::string driverMovie(const std::string& path, int frames) {
  return ExtractorTest::writeCameraMovie(
      path, {"--frames", std::to_string(frames), "--admd-layout", "3", "--key", "com.kova.camera.ProjectFps=1:25000",
             "--key", "com.kova.camera.DynamicMetadataVersion=1:3"});
}

struct BatchDriverProgram : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-batchdriver"};
  std::string out = folder.file("out");
  void SetUp() override { std::filesystem::create_directories(out); }
};

}  // namespace

TEST_F(BatchDriverProgram, FolderOfClipsGivesEveryReport) {
  std::filesystem::create_directories(folder.file("in"));
  driverMovie(folder.file("in/A001.mov"), 4);
  ExtractorTest::writeCameraMxf(folder.file("in/B001.mxf"), R"({"frames": 3, "channels": 0})");
  std::string errors;
  ASSERT_EQ(runDriver({"--output", out, "--separator", "tab", "--range", "1", "2", folder.file("in")}, &errors), 0)
      << errors;
  for (const char* report : {"A001.mov.csv", "B001.mxf.csv"}) {
    const auto rows = ExtractorTest::readCsvWithPython(out + "/" + report, '\t');
    ASSERT_EQ(rows.size(), 3u) << report;
    EXPECT_EQ(rows[0].at(0), "Index") << report;
    EXPECT_EQ(rows[1].at(0), "       1") << report;
    EXPECT_EQ(rows[2].at(0), "       2") << report;
  }
  EXPECT_NE(errors.find("1: Processing quicktime ...\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("1: Processing ProRes Mxf: " + folder.file("in/B001.mxf")), std::string::npos) << errors;
}

// Two runs at once over the same clip into one folder: both succeed and both
// reports are there, whole.
TEST_F(BatchDriverProgram, RunsAtOnceIntoOneFolderKeepBothReports) {
  const std::string clip = driverMovie(folder.file("A001.mov"), 200);
  std::string output;
  ASSERT_EQ(
      TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                               "import subprocess, sys\n"
                               "runs = [subprocess.Popen(sys.argv[1:], stderr=subprocess.DEVNULL) for _ in range(2)]\n"
                               "sys.exit(max(run.wait() for run in runs))\n",
                               LUMORA_EXTRACTOR_BATCH, "--output", out, clip},
                              &output),
      0)
      << output;
  for (const char* report : {"A001.mov.csv", "A001.mov copy (1).csv"}) {
    const auto rows = ExtractorTest::readCsvWithPython(out + "/" + report, ',');
    EXPECT_EQ(rows.size(), 201u) << report;
  }
  EXPECT_EQ(ExtractorTest::sortedFileNames(out), (std::vector<std::string>{"A001.mov copy (1).csv", "A001.mov.csv"}));
}

// A run killed while it writes its report (by the file size limit, at the
// write that passes it) leaves no report, only its temporary; the next run
// takes the report's own name and removes that leftover.
TEST_F(BatchDriverProgram, KilledRunLeavesNoReportAndTheNextRemovesItsLeftover) {
  const std::string clip = driverMovie(folder.file("A001.mov"), 200);
  std::string output;
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                                     "import resource, signal, subprocess, sys\n"
                                     "def limit(): resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))\n"
                                     "run = subprocess.run(sys.argv[1:], preexec_fn=limit, stderr=subprocess.DEVNULL)\n"
                                     "sys.exit(0 if run.returncode == -signal.SIGXFSZ else 1)\n",
                                     LUMORA_EXTRACTOR_BATCH, "--output", out, clip},
                                    &output),
            0)
      << output;
  const std::vector<std::string> left = ExtractorTest::sortedFileNames(out);
  ASSERT_EQ(left.size(), 1u) << left.back();
  EXPECT_EQ(left.front().rfind(".lumora-", 0), 0u) << left.front();
  EXPECT_EQ(std::filesystem::file_size(out + "/" + left.front()), 4096u);

  // Left long enough ago that it is no write in progress.
  const timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 11 * 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (out + "/" + left.front()).c_str(), old, 0), 0);
  std::string errors;
  ASSERT_EQ(runDriver({"--output", out, clip}, &errors), 0) << errors;
  EXPECT_EQ(ExtractorTest::sortedFileNames(out), std::vector<std::string>{"A001.mov.csv"});
  EXPECT_EQ(ExtractorTest::readCsvWithPython(out + "/A001.mov.csv", ',').size(), 201u);
}

TEST_F(BatchDriverProgram, SingleCameraMxfClipWithItsLook) {
  const std::string clip = folder.file("C001.mxf");
  ExtractorTest::writeCameraMxf(clip, R"({"frames": 2, "channels": 1})");
  std::string errors;
  ASSERT_EQ(runDriver({"--output", out, "--audio", "--single-mxf", clip}, &errors), 0) << errors;
  EXPECT_TRUE(std::filesystem::exists(out + "/C001.mxf.csv"));
  EXPECT_TRUE(std::filesystem::exists(out + "/C001.mxf.00.wav"));
  // Look output is on for a single clip.
  EXPECT_NE(errors.find("KLF2 - ColorSpace: "), std::string::npos) << errors;
}

TEST_F(BatchDriverProgram, CommandLinesAndScansThatFail) {
  const std::string clip = driverMovie(folder.file("A001.mov"), 1);
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{}, 2},
      {{"--output"}, 2},
      {{"--range", "1", clip}, 2},
      {{"--range", "a", "2", clip}, 2},
      {{"--range", "-1", "2", clip}, 2},
      {{"--unknown", clip}, 2},
      {{clip, clip}, 2},
      {{folder.file("missing.mov")}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(runDriver(c.arguments), c.status) << ::testing::PrintToString(c.arguments);
}

// -h and --help print the usage on standard output and end with 0, whatever
// else the command line holds; nothing is processed.
TEST_F(BatchDriverProgram, HelpPrintsTheUsageAlone) {
  const std::string clip = driverMovie(folder.file("A001.mov"), 1);
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--output", out, "-h", clip}, {"--unknown", "-h"}}) {
    std::vector<std::string> command{LUMORA_EXTRACTOR_BATCH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string output;
    EXPECT_EQ(TestSupport::runProgram(command, &output), 0) << ::testing::PrintToString(arguments);
    EXPECT_EQ(output.rfind("usage: lumora_extractor_batch ", 0), 0u) << output;
  }
  // Every exit status is told, with the messages that come with it.
  std::string usage;
  TestSupport::runProgram({LUMORA_EXTRACTOR_BATCH, "--help"}, &usage);
  for (const char* told : {"\n  0  ", "\n  1  ", "scan failed: <reason>", "\n  2  ", "\n  3  ",
                           "could not be processed:", "\n  4  ", "clips were refused:"})
    EXPECT_NE(usage.find(told), std::string::npos) << told;
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

// An empty separator writes the fields with nothing between them: the
// header is the names a tab-separated report gives, run together.
TEST_F(BatchDriverProgram, AnEmptySeparatorWritesNone) {
  const std::string clip = driverMovie(folder.file("A001.mov"), 2);
  const std::string tabbed = folder.file("tabbed");
  std::filesystem::create_directories(tabbed);
  std::string errors;
  ASSERT_EQ(runDriver({"--output", tabbed, "--separator", "tab", clip}, &errors), 0) << errors;
  ASSERT_EQ(runDriver({"--output", out, "--separator", "", clip}, &errors), 0) << errors;
  const std::vector<std::vector<std::string>> rows = ExtractorTest::readCsvWithPython(tabbed + "/A001.mov.csv", '\t');
  ASSERT_EQ(rows.size(), 3u);
  const std::string text = TestSupport::readFile(out + "/A001.mov.csv");
  std::string header;
  for (const std::string& name : rows[0]) header += name;
  EXPECT_EQ(text.substr(0, text.find('\n')), header);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// A clip without sound asked for its sound is no failure; a clip that cannot
// be processed is, listed after the run, which ends with status 3.
TEST_F(BatchDriverProgram, SilentClipsSucceedAndFailedClipsCount) {
  const std::string silent = folder.file("S001.mxf");
  ExtractorTest::writeCameraMxf(silent, R"({"frames": 2, "channels": 0})");
  std::string errors;
  EXPECT_EQ(runDriver({"--output", out, "--audio", silent}, &errors), 0) << errors;
  EXPECT_EQ(errors.find("could not be written"), std::string::npos) << errors;

  const std::string broken = folder.file("B001.mxf");
  TestSupport::writeFile(broken, "not a clip");
  EXPECT_EQ(runDriver({"--output", out, "--single-mxf", broken}, &errors), 3) << errors;
  EXPECT_NE(errors.find("1 clip could not be processed:\n  " + broken + "\n"), std::string::npos) << errors;
}

// A folder with a movie whose moov cannot be read and a camera MXF of 12
// frames claiming 10^9 still gets the reports of the others; the damaged ones
// are named with their reasons after the run, which ends with status 4. Named
// alone, a damaged clip fails the scan.
TEST_F(BatchDriverProgram, DamagedClipsOfAFolderAreRefusedAndTheOthersDone) {
  std::filesystem::create_directories(folder.file("in"));
  for (const char* name : {"A001.mov", "A002.mov"}) driverMovie(folder.file(std::string("in/") + name), 2);
  std::string movie = TestSupport::readFile(folder.file("in/A002.mov"));
  const size_t moov = movie.find("moov");
  ASSERT_NE(moov, std::string::npos);
  movie.replace(moov - 4, 4, "\x7f\xff\xff\xf0");
  const std::string damaged = folder.file("in/A003.mov"), claiming = folder.file("in/B001.mxf");
  TestSupport::writeFile(damaged, movie);
  ExtractorTest::writeCameraMxf(claiming, R"({"frames": 12, "channels": 0, "index": "footer", "index_duration": 12})");
  std::string clip = TestSupport::readFile(claiming);
  ASSERT_GE(ClipTests::setMxfDurations(clip, 12, 1000000000), 3);
  TestSupport::writeFile(claiming, clip);
  std::string errors;
  EXPECT_EQ(runDriver({"--output", out, "--separator", "tab", folder.file("in")}, &errors), 4) << errors;
  for (const char* report : {"A001.mov.csv", "A002.mov.csv"})
    EXPECT_EQ(ExtractorTest::readCsvWithPython(out + "/" + report, '\t').size(), 3u) << report;
  EXPECT_FALSE(std::filesystem::exists(out + "/A003.mov.csv"));
  EXPECT_FALSE(std::filesystem::exists(out + "/B001.mxf.csv"));
  EXPECT_NE(errors.find("2 clips were refused:\n  " + damaged + ": unexpectedly large moov atom\n  " + claiming +
                        ": The clip claims more frames than it holds\n"),
            std::string::npos)
      << errors;
  for (const auto& [path, reason] : {std::pair{damaged, "unexpectedly large moov atom"},
                                     std::pair{claiming, "The clip claims more frames than it holds"}}) {
    EXPECT_EQ(runDriver({"--output", out, path}, &errors), 1) << errors;
    EXPECT_NE(errors.find(std::string("scan failed: ") + reason + "\n"), std::string::npos) << errors;
  }
}

// Outputs that cannot be written are listed after the run, which ends with
// status 3, with or without a scan.
TEST_F(BatchDriverProgram, FailedOutputsAreListedWithTheirStatus) {
  const std::string clip = folder.file("C001.mxf");
  ExtractorTest::writeCameraMxf(clip, R"({"frames": 2, "channels": 0})");
  const std::string missing = folder.file("missing");
  for (const auto& arguments : {std::vector<std::string>{"--output", missing, clip},
                                std::vector<std::string>{"--output", missing, "--single-mxf", clip}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    std::string errors;
    EXPECT_EQ(runDriver(arguments, &errors), 3) << errors;
    const size_t summary = errors.find(" could not be written:\n");
    ASSERT_NE(summary, std::string::npos) << errors;
    EXPECT_NE(errors.find("\n  " + missing + "/C001.mxf.csv\n", summary), std::string::npos) << errors;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}
