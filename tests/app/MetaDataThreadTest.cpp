/*
 * Drives the metadata worker from outside and checks the text that reaches the panel's rows, then
 * checks the static theme functions without a window. The panel tests post headers, key maps or
 * items to the thread, wait until it is idle, and then poll the rows until the expected text is
 * there. For a generated camera movie the expected texts come from exiftool, and a written theme
 * file is also parsed by Python, so our own reader is not the only judge. The theme tests reduce
 * groups to their names and compare those.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ViewerFixture.h"
#include "app/metadata/MetaDataPanel.h"
#include "app/metadata/MetaDataTab.h"
#include "app/metadata/MetaDataThread.h"
#include "app/window/MainWindow.h"
#include "extractor/MetaDataExtractor.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/Tooltip.h"
#include "metadata/KovaFileHeaderV3.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace MetaDataThreadTests {

using Header = KovaRawMeta::KovaFileHeaderV3;

namespace {

// Byte positions in the raw header. The tests write the white balance as a 32-bit number and the
// reel name as plain characters.
constexpr int kWhiteBalanceOffset = 92;
constexpr int kReelOffset = 1272;

// Clears the bytes explicitly, so a test depends only on the fields it then sets.
Header zeroHeader() {
  Header header;
  std::memset(header.bytes, 0, sizeof header.bytes);
  return header;
}

// exiftool's plain values of the movie's QuickTime keys, by exiftool's tag
// name ("KovaCameraShutterAngle").
std::map<std::string, std::string> exiftoolKeys(const std::string& path) {
  std::string output;
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed run is only
  // recorded here and the map is built from whatever output came back.
  EXPECT_EQ(TestSupport::runProgram({"exiftool", "-n", "-S", "-Keys:all", path}, &output), 0);
  std::map<std::string, std::string> keys;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first colon that a blank follows, so a value with colons of its own stays
    // whole: "KovaCameraUserTime: 14:03:59" gives 14:03:59. Lines without that separator are
    // skipped, and a repeated tag keeps its last value.
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) keys[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return keys;
}

// The format must take exactly one double; results longer than 63 characters are cut.
std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The metadata panel as the window shows it, fed by its own worker.
class MetaDataThreadTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function only, so it has to be
    // asked for again before the window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    panel = std::make_unique<LMR::MetaDataPanel>(window.get());
    panel->setPosition(20, 20, false);
    panel->setSize(950, 395);
    panel->setVisible(true);
    // The worker gets a plain pointer to the panel, so the panel is built first and has to outlive
    // the thread.
    thread = std::make_unique<LMR::MetaDataThread>(nullptr, panel.get());
  }
  void TearDown() override {
    // The worker goes before the panel it points to, and both go before the base fixture's own
    // teardown.
    thread.reset();
    panel.reset();
    ViewerFixture::TearDown();
  }

  // The value label's full text (an elided one's tooltip) of the row with
  // that label; "<absent>" when the group shows no such row.
  std::string shown(const char* tab, const char* group, const std::string& label) {
    LMR::MetaDataTab& page = *panel->getTab(tab);
    for (auto [name, value] : page.getRowLabels(page.getGroupWidget(group))) {
      // A hidden row counts as absent, and of several visible rows with the same label the first
      // one is used.
      if (!name->isVisible() || name->getText() != label) continue;
      const std::string text = value->getText();
      // Three dots at the end are taken as the sign of an elided text. Without a tooltip to
      // consult, the text is returned with its dots.
      const bool elided = text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0;
      return elided && value->getToolTip() ? value->getToolTip()->getText() : text;
    }
    return "<absent>";
  }

  // Polls instead of comparing once, because waiting for the worker alone does not tell whether
  // the labels already show its result. The comparison is exact, trailing blanks included.
  bool shows(const char* tab, const char* group, const std::string& label, const std::string& value) {
    return pumpUntil([&] { return shown(tab, group, label) == value; });
  }

  // Declared before the thread, so that even without TearDown the members are destroyed in the
  // needed order, the thread first.
  std::unique_ptr<LMR::MetaDataPanel> panel;
  std::unique_ptr<LMR::MetaDataThread> thread;
};

// Posts from the playback side in a burst: each drops what still waits, so
// after the last post at most the cycle in progress and the last one run,
// and the panel ends with the last header's rows.
TEST_F(MetaDataThreadTest, BurstEndsWithTheLastHeader) {
  Header header = zeroHeader();
  // Only the poster touches the header until the join, so capturing it by reference needs no lock.
  std::thread poster([&] {
    for (uint32_t i = 0; i < 100; ++i) {
      // The last pass writes 3000 + 99 = 3099, the number both tabs must end with.
      header.setU32(kWhiteBalanceOffset, 3000 + i);
      thread->postHeader(header);
    }
  });
  poster.join();
  // Taken after the join, when no further post can come. Taken earlier, the difference would also
  // include cycles for later posts and the limit of 2 would not hold.
  const int cyclesAtLastPost = thread->getCycleCount();
  thread->waitUntilIdle();
  EXPECT_LE(thread->getCycleCount() - cyclesAtLastPost, 2);
  // A post causes at most one cycle, so 100 is the ceiling even if the worker keeps pace with the
  // poster.
  EXPECT_LE(thread->getCycleCount(), 100);
  EXPECT_TRUE(shows("General Information", "Image", "White Balance", "3099 K"));
  EXPECT_TRUE(shows("Clip, Camera & Image", "Image", "White Balance", "3099 K"));
}

// Values that once ended the worker (a short date, no sensor rate) are
// shown as they are, and the next post is still handled.
TEST_F(MetaDataThreadTest, OddValuesKeepTheWorkerGoing) {
  // The date has four characters where a full one has eight, and the sensor rate of 0 is the
  // divisor of the exposure time. The date is expected as it came, the exposure time as dashes.
  thread->postHeaderWithMap(zeroHeader(), {{"com.kova.camera.UserDate", "2026"},
                                           {"com.kova.camera.UserTime", "1"},
                                           {"com.kova.camera.ShutterAngle", "1800"},
                                           {"com.kova.camera.SensorFps", "0"}});
  thread->waitUntilIdle();
  EXPECT_TRUE(shows("General Information", "Image", "Creation Date", "2026 "));
  EXPECT_TRUE(shows("Clip, Camera & Image", "Image", "Exposure Time", "-- "));
  Header header = zeroHeader();
  // Copies the four characters without a terminator; the zero bytes around them end the name.
  std::memcpy(header.bytes + kReelOffset, "B002", 4);
  thread->postHeader(header);
  thread->waitUntilIdle();
  EXPECT_TRUE(shows("General Information", "Clip", "Reel", "B002 "));
  // The first post was waited for before the second was made, so neither could replace the other
  // and the count is exact.
  EXPECT_EQ(thread->getCycleCount(), 2);
}

// Look-block items add the header's look-parameter group; a later post
// without them leaves that group's rows as they were.
TEST_F(MetaDataThreadTest, LookBlockItemsAndHeaderMode) {
  const std::vector<MetaDataEntry> items{MetaDataEntry("Lut File Name", "Show.cube", "", "", {})};
  // The header is all zero here, so the LUT name awaited below can only come from the items.
  thread->postHeaderWithItems(zeroHeader(), items);
  thread->waitUntilIdle();
  EXPECT_TRUE(shows("Look & Color", "3D LUT or Video Look Parameters", "LUT Name", "Show.cube "));
  Header header = zeroHeader();
  header.setU32(kWhiteBalanceOffset, 4300);
  thread->postHeader(header);
  thread->waitUntilIdle();
  EXPECT_TRUE(shows("General Information", "Image", "White Balance", "4300 K"));
  // Read once with shown, not polled: the white balance awaited just above proves that the second
  // post has reached the panel, so this row would already have changed if that post touched it.
  EXPECT_EQ(shown("Look & Color", "3D LUT or Video Look Parameters", "LUT Name"), "Show.cube ");
}

// Checks both kinds of duplicate. Within one configuration the second, empty Lens must not clear
// the entries of the first, and a second configuration posted under the name Short must not
// replace the stored one.
TEST_F(MetaDataThreadTest, FirstConfigurationOfANameStays) {
  MetaDataGroup lens("Lens");
  lens.entries.emplace_back("Model", "", "", "", MetaDataEntry::Attributes{});
  lens.entries.emplace_back("Iris", "", "", "", MetaDataEntry::Attributes{});
  thread->postLoadConfiguration("Short", {lens, MetaDataGroup("VFX"), MetaDataGroup("Lens")});
  thread->postLoadConfiguration("Short", {MetaDataGroup("Clip")});
  thread->waitUntilIdle();
  ASSERT_TRUE(thread->hasConfiguration("Short"));
  EXPECT_EQ(thread->getConfiguration("Short"),
            (LMR::MetaDataThread::Configuration{{"Lens", {"Iris", "Model"}}, {"VFX", {}}}));
  // Loading configurations goes through the same thread but does not count as a cycle.
  EXPECT_EQ(thread->getCycleCount(), 0);
}

// A camera movie's keys as our reader hands them on, shown with the formats
// of the rows; the expected texts come from exiftool's reading of the file.
TEST_F(MetaDataThreadTest, ClipKeysAsExiftoolReadsThem) {
  const std::string path = home->file("A001C001.mov");
  ASSERT_EQ(TestSupport::runProgram(
                {TestSupport::pythonInterpreter(),
                 std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py", path,
                 "--fake-frame-size", "64", "--frames", "2", "--no-default-keys",
                 "--key", "com.kova.camera.ShutterAngle=21:1725", "--key", "com.kova.camera.SensorFps=22:23976",
                 "--key", "com.kova.camera.ProjectFps=22:25000", "--key", "com.kova.camera.WhiteBalanceKelvin=21:5600",
                 "--key", "com.kova.camera.PixelAspectRatio=23:1.3", "--key", "com.kova.camera.UserDate=1:20261215",
                 "--key", "com.kova.camera.UserTime=1:14:03:59", "--key", "com.kova.camera.ImageOrientation=1:9",
                 "--key", "com.kova.camera.ColorGammaSxS=1:NACRE", "--key", "com.kova.camera.ExposureIndexAsa=1:800",
                 "--key", "com.kova.camera.ReelName=1:A001", "--key", "com.kova.camera.CameraModel=1:KORIN"}),
            0);
  std::map<std::string, std::string> keys;
  {
    // The extractor lives only in this block and is gone before exiftool opens the movie; the keys
    // outlive it.
    MetaDataExtractor extractor;
    extractor.getClipMetaData(path, keys);
  }
  ASSERT_EQ(keys.count("com.kova.camera.ShutterAngle"), 1u);
  const std::map<std::string, std::string> exif = exiftoolKeys(path);
  // The at() calls below throw on an absent tag, so a movie that exiftool finds no keys in ends
  // the test here with a clearer message.
  ASSERT_EQ(exif.count("KovaCameraShutterAngle"), 1u);

  thread->postHeaderWithMap(zeroHeader(), keys);
  thread->waitUntilIdle();
  // Turns exiftool's text into a number for the rows that scale or reformat it; std::stod throws
  // if the text does not start with one.
  auto number = [&](const char* tag) { return std::stod(exif.at(tag)); };
  const std::string date = exif.at("KovaCameraUserDate");
  struct Row {
    const char* tab;
    const char* group;
    const char* label;
    std::string value;
  };
  // Shutter angles are stored in tenths of a degree and frame rates in thousandths: 1725 is shown
  // as "172.500 degrees" and 23976 as "23.976". The exposure time follows from both: 1000 / 23976
  // is about 0.041708 s a frame, times 172.5 / 360 is about 0.019985 s, shown as "19.985 ms". The
  // date 20261215 becomes "2026/12/15".
  const std::vector<Row> rows{
      {"General Information", "Clip", "Reel", exif.at("KovaCameraReelName")},
      {"General Information", "Camera", "Model", exif.at("KovaCameraCameraModel")},
      {"General Information", "Image", "Creation Date",
       date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2)},
      {"General Information", "Image", "Creation Time", exif.at("KovaCameraUserTime")},
      {"General Information", "Image", "Sensor FPS", formatted("%.3f", number("KovaCameraSensorFps") / 1000)},
      {"General Information", "Image", "Project FPS", formatted("%.3f", number("KovaCameraProjectFps") / 1000)},
      {"General Information", "Image", "Exposure Index (ASA)", exif.at("KovaCameraExposureIndexAsa")},
      {"General Information", "Image", "Shutter Angle",
       formatted("%.3f", number("KovaCameraShutterAngle") / 10) + " degrees"},
      {"General Information", "Image", "White Balance", formatted("%g", number("KovaCameraWhiteBalanceKelvin")) + " K"},
      {"General Information", "Image", "Target Color Space", exif.at("KovaCameraColorGammaSxS")},
      {"General Information", "Image", "Lens Squeeze", formatted("%.3f", number("KovaCameraPixelAspectRatio"))},
      {"General Information", "Image", "Image Flip", "H flip in camera and V flip by reader"},
      {"General Information", "Camera", "Recorder Type", "CFast 2.0 memory card"},
      {"Clip, Camera & Image", "Image", "Exposure Time",
       formatted("%.3f", 1000.0 / number("KovaCameraSensorFps") * (number("KovaCameraShutterAngle") / 10 / 360) *
                             1000) + " ms"},
      {"Clip, Camera & Image", "Image", "WB Applied In Camera", "yes"},
      {"Look & Color", "Look & Color", "Look Burned In", "no"},
  };
  // The Image Flip text above is written out by hand, so this makes sure that the movie really
  // holds the orientation it belongs to.
  EXPECT_EQ(exif.at("KovaCameraImageOrientation"), "9");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Rows fed from the key map end in a blank, even after a unit ("5600 K "), whereas the white
    // balance taken from the header in the tests above has none. On failure the text shown at that
    // moment is printed.
    EXPECT_TRUE(shows(row.tab, row.group, row.label, row.value + " ")) << shown(row.tab, row.group, row.label);
  }
}

}  // namespace

namespace {

using LMR::MetaDataThread;

// Keeps the order and any duplicates of groups and entries but drops values and attributes, so an
// expected result can be written as nested lists of names.
std::vector<std::pair<std::string, std::vector<std::string>>> outline(const std::vector<MetaDataGroup>& groups) {
  std::vector<std::pair<std::string, std::vector<std::string>>> all;
  for (const MetaDataGroup& group : groups) {
    std::vector<std::string> names;
    for (const MetaDataEntry& entry : group.entries) names.push_back(entry.name);
    all.emplace_back(group.name, names);
  }
  return all;
}

using Outline = std::vector<std::pair<std::string, std::vector<std::string>>>;

TEST(MetaDataTheme, ReadsNamedGroupsAndEntries) {
  const std::string text =
      "<Root><Other/><Strip>"
      "<MetaDataTheme name=' Lens '><MetaDataEntry name='Model'/><MetaDataEntry/><MetaDataEntry name=' Iris '/>"
      "</MetaDataTheme>"
      "<MetaDataTheme><MetaDataEntry name='Lost'/></MetaDataTheme>"
      "<Comment name='x'/>"
      "<MetaDataTheme name='Clip'/>"
      "</Strip></Root>";
  // Names are trimmed, so ' Lens ' gives "Lens". An entry without a name is dropped, a theme
  // without one is dropped together with its entries, and other elements are ignored even if they
  // have a name. A named theme without entries stays, as Clip does.
  EXPECT_EQ(outline(MetaDataThread::readTheme(text, "Strip", false)),
            (Outline{{"Lens", {"Model", "Iris"}}, {"Clip", {}}}));
  // The last argument tells whether the first is XML text (false) or a file path (true). An
  // unknown strip, XML that is never closed and a path that does not exist all give an empty list.
  EXPECT_TRUE(MetaDataThread::readTheme(text, "Missing", false).empty());
  EXPECT_TRUE(MetaDataThread::readTheme("<Root><Strip>", "Strip", false).empty());
  EXPECT_TRUE(MetaDataThread::readTheme("/nonexistent/theme.xml", "Strip", true).empty());
}

// Written themes are read back by Python's own XML parser, and by ours.
TEST(MetaDataTheme, WritesIntoAnExistingFile) {
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("theme.xml");
  {
    // The inner block closes the stream, so the text is on disk before writeTheme opens the file.
    std::ofstream file(path);
    file << "<Root><Keep a='1'/></Root>";
  }
  MetaDataGroup lens("Lens");
  lens.entries.emplace_back("Model", "v", "", "", MetaDataEntry::Attributes{});
  lens.entries.emplace_back("Iris", "", "", "", MetaDataEntry::Attributes{});
  // The ampersand has to be escaped in the file, or Python's parser would reject it. The Keep
  // element must survive the write.
  MetaDataThread::writeTheme({lens, MetaDataGroup("VFX & More")}, path, "Strip");
  std::string output;
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                                     "import sys, xml.etree.ElementTree as E\n"
                                     "r = E.parse(sys.argv[1]).getroot()\n"
                                     "print(r.tag, [c.tag for c in r])\n"
                                     "for t in r.find('Strip'):\n"
                                     "  print(t.tag, t.get('name'), [e.get('name') for e in t])\n",
                                     path},
                                    &output),
            0);
  EXPECT_EQ(output,
            "Root ['Keep', 'Strip']\n"
            "MetaDataTheme Lens ['Model', 'Iris']\n"
            "MetaDataTheme VFX & More []\n");
  // Writing a strip again replaces it: only Clip is read back, without Lens or VFX & More from the
  // first write.
  MetaDataThread::writeTheme({MetaDataGroup("Clip")}, path, "Strip");
  EXPECT_EQ(outline(MetaDataThread::readTheme(path, "Strip", true)), (Outline{{"Clip", {}}}));

  // A path without a file is left alone; writeTheme must not create one.
  const std::string missing = folder.file("missing.xml");
  MetaDataThread::writeTheme({lens}, missing, "Strip");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(MetaDataTheme, HidesWhatAConfigurationNames) {
  auto group = [](const char* name, std::vector<const char*> entries) {
    MetaDataGroup built(name);
    for (const char* entry : entries) built.entries.emplace_back(entry, "", "", "", MetaDataEntry::Attributes{});
    // Gives every group an attribute, so that the clearing of attributes can be seen further down.
    built.attributes["a"] = "b";
    return built;
  };
  // A group listed with entries hides just those; one listed with none, like VFX, is hidden as a
  // whole.
  const MetaDataThread::Configuration configuration{{"Lens", {"Iris", "Model"}}, {"VFX", {}}};
  std::vector<MetaDataGroup> groups{group("Clip", {"Reel", "Iris"}), group("VFX", {"Camera Tilt"}),
                                    group("Lens", {"Model", "Serial", "Iris", "Iris"})};
  // Names are matched within their group: Clip keeps its Iris although Lens hides one. Lens loses
  // Model and both Iris entries and keeps Serial, and VFX disappears from the list.
  MetaDataThread::hideThemeEntries(groups, configuration);
  EXPECT_EQ(outline(groups), (Outline{{"Clip", {"Reel", "Iris"}}, {"Lens", {"Serial"}}}));

  MetaDataGroup vfx = group("VFX", {"Camera Tilt"});
  // With a single group there is no list to remove it from, so a wholly hidden group keeps its
  // name but loses its entries and attributes.
  MetaDataThread::hideThemeEntriesInGroup(vfx, configuration);
  EXPECT_EQ(vfx.name, "VFX");
  EXPECT_TRUE(vfx.entries.empty());
  EXPECT_TRUE(vfx.attributes.empty());
  MetaDataGroup clip = group("Clip", {"Reel"});
  MetaDataThread::hideThemeEntriesInGroup(clip, configuration);
  EXPECT_EQ(outline({clip}), (Outline{{"Clip", {"Reel"}}}));
}

}  // namespace

}  // namespace MetaDataThreadTests
