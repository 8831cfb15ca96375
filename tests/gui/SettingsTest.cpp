/*
 * Runs the settings store on real files in a temporary home folder and checks loading, typed
 * access, saving and what happens when these fail. The fixture points HOME at that folder, and a
 * store built afterwards loads its file from there. Destroying a store saves it, even if nothing
 * was set, so many tests keep the store in an inner block and look at the file once the block has
 * closed. Log capture has to start before the store is built, because loading already writes
 * messages. The test with an address-space limit runs the store in a child process, since the
 * limit would otherwise stay for the tests after it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "gui/Settings.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/NestingBombs.h"
#include "support/TemporaryFolder.h"

namespace {

// Each test gets a fixture object of its own, and with it a temporary folder of its own, so no
// settings file carries over from one test to the next.
class SettingsTest : public ::testing::Test {
 protected:
  // The last argument makes setenv replace an existing value. HOME is not restored afterwards;
  // every test of this fixture sets it again, which also undoes the change made by the failed-save
  // test.
  void SetUp() override { setenv("HOME", mHome.path().c_str(), 1); }

  std::string path() const { return mHome.file("com.kova.Lumora.config"); }
  void writeFile(const std::string& text) const { TestSupport::writeFile(path(), text); }
  std::string readFile() const { return TestSupport::readFile(path()); }

  TestSupport::TemporaryFolder mHome{"lumora-settings"};
};

// Starts the store in a process whose address space may grow by 256 MB: 0
// when it gave defaults and logged the refusal once.
int startWithinAnAddressLimit(const std::string& refusal) {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  // The first number in statm is the process's total size in pages. The limit is therefore
  // relative to what is mapped already, and 256u << 20 adds 256 MB on top.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
  // Soft and hard limit are both lowered, and an ordinary process cannot raise the hard one again.
  // Call this only in a process that ends afterwards.
  const rlimit cap{limit, limit};
  // Each failure has its own exit code, as the code is all the parent learns: 2 for no limit, 3
  // for a wrong default, 4 for a wrong number of refusals in the log.
  if (setrlimit(RLIMIT_AS, &cap) != 0) return 2;
  TestSupport::LogCapture log;
  Gui::Settings settings("Lumora");
  if (settings.getInt("MainWindow.x", 5) != 5) return 3;
  settings.setInt("MainWindow.x", 7);
  // The count is taken first, then the locals are destroyed in reverse order. The store thus saves
  // x = 7 before the caller reaches _exit, which itself would run no destructors of locals.
  return log.count(refusal) == 1 ? 0 : 4;
}

}  // namespace

TEST_F(SettingsTest, MissingFileGivesDefaultsAndIsWrittenAsWellFormedXml) {
  TestSupport::LogCapture log;
  {
    Gui::Settings settings("Lumora");
    EXPECT_EQ(settings.getFilePath(), path());
    // Reading a missing key returns the default without storing it: neither this width nor the
    // colour space below turns up in the file.
    EXPECT_EQ(settings.getInt("MainWindow.width", 1280), 1280);
    EXPECT_EQ(settings.getString("ColorSpace.TargetColorSpace", "Rec. 709"), "Rec. 709");
    EXPECT_FALSE(settings.setInt("MainWindow.x", 120).isError);
    EXPECT_FALSE(settings.setBool("MainWindow.maximized", true).isError);
    EXPECT_FALSE(settings.setString("FileBrowser.HomeDirectory", "/data/clips").isError);
  }
  // The first start has no file: said at the information level, not as a fault.
  EXPECT_EQ(log.count("MSG: Using settings from '" + path() + "'.\n"), 1) << log.text();
  EXPECT_EQ(log.count("MSG: Failed to load settings: " + path() + ": cannot open file\n"), 1) << log.text();
  EXPECT_FALSE(log.contains(" WAR: ") || log.contains(" ERR: ")) << log.text();

  const std::string text = readFile();
  // The part of a key before the dot becomes a section element and the part after it a child.
  // Sections and values stand in the order in which they were first set.
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<Settings>\n"
            "    <MainWindow>\n"
            "        <x>120</x>\n"
            "        <maximized>true</maximized>\n"
            "    </MainWindow>\n"
            "    <FileBrowser>\n"
            "        <HomeDirectory>/data/clips</HomeDirectory>\n"
            "    </FileBrowser>\n"
            "</Settings>\n");
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", path()}), 0);
}

TEST_F(SettingsTest, TypedGettersConvertOrFallBack) {
  writeFile(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Settings><MainWindow><width>abc</width><height>1920</height>"
      "<a>1</a><b>false</b><c>yes</c><u>-5</u><big>4294967296</big><f>0.25</f></MainWindow>"
      "<FileBrowser><HomeDirectory/></FileBrowser></Settings>\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Gui::Settings settings("Lumora");
  EXPECT_EQ(settings.getInt("MainWindow.width", 1280), 1280);
  EXPECT_EQ(settings.getInt("MainWindow.height", 1280), 1920);
  EXPECT_TRUE(settings.getBool("MainWindow.a", false));
  EXPECT_FALSE(settings.getBool("MainWindow.b", true));
  EXPECT_TRUE(settings.getBool("MainWindow.c", true));
  EXPECT_EQ(settings.getUnsigned("MainWindow.u", 7u), 7u);
  // 4294967296 is 2 to the power of 32, one more than a 32-bit unsigned holds. The default comes
  // back, not the 0 that wrapping round would give; -5 above is refused likewise.
  EXPECT_EQ(settings.getUnsigned("MainWindow.big", 7u), 7u);
  EXPECT_EQ(settings.getUnsigned("MainWindow.height", 7u), 1920u);
  EXPECT_FLOAT_EQ(settings.getFloat("MainWindow.f", 1.0f), 0.25f);
  EXPECT_DOUBLE_EQ(settings.getDouble("MainWindow.missing", 2.5), 2.5);
  // An element that is there but empty is a value of its own and does not fall back to the
  // default. A section that holds only child elements reads as an empty string too.
  EXPECT_EQ(settings.getString("FileBrowser.HomeDirectory", "/home"), "");
  EXPECT_EQ(settings.getString("MainWindow", "default"), "");
  // Values of the wrong type are reported in the log.
  const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("MainWindow.width"), std::string::npos);
}

TEST_F(SettingsTest, ValuesSurviveASaveExactly) {
  // Blanks at both ends would be lost to trimming, and the ampersand and angle brackets would
  // break the XML unless they are escaped.
  const std::string awkward = "  Folder & <Clips> \"2024\"  'a'  ";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    Gui::Settings settings("Lumora");
    settings.setString("FileBrowser.HomeDirectory", awkward);
    settings.setDouble("Grading.gain", 0.1);
    settings.setFloat("Grading.lift", 1.0f / 3.0f);
    // Above 2147483647, the largest 32-bit signed value, so passing it through an int would spoil
    // it.
    settings.setUnsigned("Grading.count", 4000000000u);
    settings.setInt("Grading.offset", -17);
    EXPECT_FALSE(settings.save().isError);
  }
  Gui::Settings reread("Lumora");
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(reread.getString("FileBrowser.HomeDirectory", ""), awkward);
  // Compared exactly, not within a tolerance: the text in the file needs enough digits to give
  // back the same double, and the same float in the next line.
  EXPECT_EQ(reread.getDouble("Grading.gain", 0.0), 0.1);
  EXPECT_EQ(reread.getFloat("Grading.lift", 0.0f), 1.0f / 3.0f);
  EXPECT_EQ(reread.getUnsigned("Grading.count", 0u), 4000000000u);
  EXPECT_EQ(reread.getInt("Grading.offset", 0), -17);
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", path()}), 0);
}

TEST_F(SettingsTest, TheFileKeepsItsLayoutOverManyStarts) {
  const std::string standard =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Settings>\n"
      "    <MainWindow>\n"
      "        <x>120</x>\n"
      "    </MainWindow>\n"
      "    <FileBrowser>\n"
      "        <HomeDirectory>  /data/clips </HomeDirectory>\n"
      "    </FileBrowser>\n"
      "</Settings>\n";
  // The same settings in three layouts. The blanks around /data/clips belong to the value and have
  // to stay, while blanks between elements are only layout.
  const struct {
    const char* what;
    std::string text;
  } inputs[] = {
      {"our own layout", standard},
      {"indented by hand",
       "<Settings>\n\n\t<MainWindow>\t<x>120</x>\n</MainWindow>\r\n"
       "\t<FileBrowser><HomeDirectory>  /data/clips </HomeDirectory></FileBrowser>\n</Settings>"},
      {"with a comment",
       "<Settings>\n  <Notes>\n    <!-- edited by hand -->\n  </Notes>\n  <MainWindow> <x>120</x> </MainWindow>\n"
       "<FileBrowser><HomeDirectory>  /data/clips </HomeDirectory></FileBrowser></Settings>"},
  };
  for (const auto& input : inputs) {
    writeFile(input.text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string first;
    // Every round is one program start: the store loads the file and saves it when the block
    // closes. The first start may change the layout; the two after it must leave the file as it
    // is, so blanks cannot pile up.
    for (int start = 0; start < 3; ++start) {
      {
        Gui::Settings settings("Lumora");
        EXPECT_EQ(settings.getString("FileBrowser.HomeDirectory", ""), "  /data/clips ") << input.what;
        EXPECT_EQ(settings.getInt("MainWindow.x", 0), 120) << input.what;
      }
      if (start == 0) first = readFile();
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(), first) << input.what;
    // A file with a comment only has to stay stable. The others, whatever their indentation was,
    // end up in the standard layout after the first start.
    if (first.find("<!--") == std::string::npos) {
      EXPECT_EQ(first, standard) << input.what;
    }
  }
}

// A settings file that is there but cannot be read is a fault worth a warning.
TEST_F(SettingsTest, AFileThatCannotBeOpenedIsAWarning) {
  // A folder in the file's place exists but cannot be read as a file. Loading gives the same text
  // as for a missing file, but as a warning. The save on destruction fails as well, and the folder
  // stays.
  std::filesystem::create_directory(path());
  TestSupport::LogCapture log;
  {
    Gui::Settings settings("Lumora");
    EXPECT_EQ(settings.getInt("MainWindow.x", 5), 5);
  }
  EXPECT_EQ(log.count("WAR: Failed to load settings: " + path() + ": cannot open file\n"), 1) << log.text();
  EXPECT_TRUE(log.contains("ERR: Failed to save settings: ")) << log.text();
  EXPECT_TRUE(std::filesystem::is_directory(path()));
}

TEST_F(SettingsTest, BrokenFilesGiveDefaultsAndAreKeptAside) {
  const std::string files[] = {"", "not xml at all", "<Settings><MainWindow><x>1</x></Settings>", "\x01\x02\x03"};
  const std::string kept = path() + ".unreadable";
  for (const std::string& contents : files) {
    writeFile(contents);
    // Without this, the copy from the round before would hold the name and the next one would be
    // called \"copy (1)\", so the checks on kept would look at the wrong file.
    std::filesystem::remove(kept);
    TestSupport::LogCapture log;
    {
      Gui::Settings settings("Lumora");
      // The third file does contain x = 1 before its tags go wrong. The default of 5 shows that a
      // broken file is dropped as a whole and not used up to the error.
      EXPECT_EQ(settings.getInt("MainWindow.x", 5), 5) << contents;
    }
    const std::string errors = log.text();
    EXPECT_NE(errors.find("WAR: Failed to load settings: "), std::string::npos) << contents << errors;
    // The save at the end wrote a fresh file; what the user had is still there.
    EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", path()}), 0) << contents;
    // An empty file holds nothing worth keeping, so no copy is made of it.
    if (contents.empty()) {
      EXPECT_FALSE(std::filesystem::exists(kept));
    } else {
      EXPECT_EQ(TestSupport::readFile(kept), contents);
      EXPECT_NE(errors.find("WAR: The unreadable settings file is kept as '" + kept + "'"), std::string::npos) << errors;
    }
  }
}

// Each unreadable file is kept under a name of its own: a later one never
// replaces the copy kept of an earlier one.
TEST_F(SettingsTest, EachUnreadableFileKeepsACopyOfItsOwn) {
  const std::string contents[] = {"first broken", "second broken", "<Settings><third>"};
  const std::string kept[] = {path() + ".unreadable", mHome.file("com.kova.Lumora.config copy (1).unreadable"),
                              mHome.file("com.kova.Lumora.config copy (2).unreadable")};
  TestSupport::LogCapture log;
  for (const std::string& text : contents) {
    writeFile(text);
    // The store lives for one round only: building it moves the broken text aside, and destroying
    // it writes a fresh file, which the next round overwrites with new broken text.
    Gui::Settings settings("Lumora");
  }
  for (size_t i = 0; i < std::size(kept); ++i) {
    EXPECT_EQ(TestSupport::readFile(kept[i]), contents[i]);
    EXPECT_EQ(log.count("WAR: The unreadable settings file is kept as '" + kept[i] + "'.\n"), 1) << log.text();
  }
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", path()}), 0);
}

// A file far larger than any the store writes is refused by its size and
// kept aside unread: under an address-space limit far below its size, the
// program starts with defaults and writes a fresh file. The file is sparse.
// A file whose size is not known before it is read (a device) is read no
// further than the largest settings file.
TEST_F(SettingsTest, FilesLargerThanAnySettingsFileAreRefusedUnread) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitizer runtimes need address space of their own";
#else
  const std::string refused = "WAR: Failed to load settings: " + path() + ": ";
  writeFile("<?xml version=\"1.0\"?>\n<Settings><MainWindow><x>1</x></MainWindow></Settings>\n");
  // The text before the added zeros is well formed and sets x to 1, so a reader that took only the
  // beginning would return 1 where the child expects its default. 2 << 30 is 2147483648 bytes,
  // eight times the 256 MB the child may still map.
  std::filesystem::resize_file(path(), uintmax_t{2} << 30);
  // The statement runs in a child process, so the limit ends with it, while the files it writes
  // are there for the parent to check.
  EXPECT_EXIT(
      _exit(startWithinAnAddressLimit(refused + "2147483648 bytes, where a settings file holds at most 262144\n")),
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(std::filesystem::file_size(path() + ".unreadable"), uintmax_t{2} << 30);
  // The 7 was set in the child after the refusal, so this is the fresh file and not the old one.
  EXPECT_NE(readFile().find("<x>7</x>"), std::string::npos);
  EXPECT_EQ(mHome.entries(), (std::set<std::string>{"com.kova.Lumora.config", "com.kova.Lumora.config.unreadable"}));

  std::filesystem::remove(path());
  // A device reports no useful size and /dev/zero never ends, so only a bound on the reading
  // itself can stop it. The message says \"more than\" because the full size is never known.
  std::filesystem::create_symlink("/dev/zero", path());
  EXPECT_EXIT(_exit(startWithinAnAddressLimit(refused +
                                              "more than 262144 bytes, where a settings file holds at most 262144\n")),
              testing::ExitedWithCode(0), "");
  // The link is neither moved aside nor replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(path()));
#endif
}

TEST_F(SettingsTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  writeFile("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Settings><MainWindow><x>1</x></MainWindow></Settings>\n");
  TestSupport::LogCapture log;
  {
    // HOME changes before the store is built, so the store works in a folder that does not exist
    // and its save cannot create a file.
    setenv("HOME", mHome.file("missing/folder").c_str(), 1);
    Gui::Settings settings("Lumora");
    settings.setInt("MainWindow.x", 2);
    ErrorValue result = settings.save();
    EXPECT_TRUE(result.isError);
    EXPECT_NE(result.message.find("Failed to save settings"), std::string::npos);
  }
  EXPECT_TRUE(log.contains("ERR: Failed to save settings: ")) << log.text();
  EXPECT_NE(readFile().find("<x>1</x>"), std::string::npos);
}

// A full disk is reported; the old file stays byte for byte, with nothing
// left beside it, and the next save that fits writes the file as usual.
TEST_F(SettingsTest, SaveOnAFullDiskKeepsTheOldFile) {
  const std::string old =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Settings><MainWindow><x>1</x></MainWindow></Settings>\n";
  writeFile(old);
  testing::internal::CaptureStdout();
  {
    Gui::Settings settings("Lumora");
    settings.setInt("MainWindow.x", 2);
    ErrorValue result;
    {
      // The store's own report of the failure may not fit a log file either.
      TestSupport::FileSizeLimit limit(16);
      // The XML declaration alone is longer than 16 bytes, so the write has to fail. The inner
      // block lifts the limit before the checks, and result is declared outside it to outlive it.
      result = settings.save();
    }
    // A message cut off by the limit can leave cerr in a failed state, in which it would drop all
    // later output.
    std::cerr.clear();
    EXPECT_NE(result.message.find("File too large"), std::string::npos) << result.message;
    EXPECT_EQ(readFile(), old);
    // No half-written file may stay beside the old one.
    EXPECT_EQ(mHome.entries(), std::set<std::string>{"com.kova.Lumora.config"});
  }
  testing::internal::GetCapturedStdout();
  // The failed save did not discard the value in memory: the store's destruction, now without the
  // limit, writes x = 2.
  EXPECT_NE(readFile().find("<x>2</x>"), std::string::npos);
}

// However deep a file nests and whatever hides between its levels, the
// reader never sees it: it is kept aside like any unreadable file. The
// bombs are as deep as fits the largest settings file the store reads.
TEST_F(SettingsTest, DeeplyNestedFilesAreKeptAside) {
  const std::string kept = path() + ".unreadable";
  for (const TestSupport::NestingBomb& bomb : TestSupport::nestingBombs(3000)) {
    SCOPED_TRACE(bomb.name);
    // The opening tag puts the bomb inside a normal root element, so the file starts like a real
    // one. It is never closed here, but the depth is what the log has to name.
    writeFile("<Settings>" + bomb.text);
    std::filesystem::remove(kept);
    TestSupport::LogCapture log;
    {
      Gui::Settings settings("Lumora");
      EXPECT_EQ(settings.getInt("MainWindow.x", 5), 5);
    }
    EXPECT_TRUE(log.contains("WAR: Failed to load settings: " + path() + ": elements nested deeper than 256 levels"))
        << log.text();
    EXPECT_EQ(TestSupport::readFile(kept), "<Settings>" + bomb.text);
    // The limit for a whole file is 256 * 1024 = 262144 bytes. A bomb above it would be refused
    // for its size, and the depth check would go untested.
    EXPECT_LE(bomb.text.size(), 256u * 1024u);
  }
}

TEST_F(SettingsTest, ThreadsShareTheStore) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Gui::Settings settings("Lumora");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads run. The store is
    // shared by reference, which holds because all threads are joined before it goes out of scope.
    threads.emplace_back([&settings, t] {
      const std::string key = "Thread" + std::to_string(t) + ".value";
      for (int i = 0; i < 500; ++i) {
        settings.setInt(key, i);
        // Each thread has a key of its own, so it must read back exactly what it just wrote, even
        // while the other seven add and change their sections in the same store.
        EXPECT_EQ(settings.getInt(key, -1), i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(settings.getInt("Thread7.value", -1), 499);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
}
