// A new user's way through the camera clips in the real window, driven
// through the X server: the clip browser on a folder of a camera movie and
// a camera MXF clip, both with a recorded look, and ffmpeg's own MXF; the
// looks taken on a click, played, listed in the metadata panel, reset,
// asked about before they are dropped, taken again from the browser's menu,
// and snapshots of the viewer whose records give back the clip's keys.
#include <gtest/gtest.h>

#include <atomic>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserItems.h"
#include "CameraClipFixtures.h"
#include "ClipLookFiles.h"
#include "CommandsFixture.h"
#include "PreLutCheck.h"
#include "SnapshotRecord.h"
#include "ViewerLookCheck.h"
#include "app/browser/FileSystem.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/look/LookModel.h"
#include "app/metadata/MetaDataPanel.h"
#include "app/metadata/MetaDataTab.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "app/panel/LookPanel.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/playback/Label.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Timeline.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainWindow.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/MetaDataExtractor.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/ContextMenu.h"
#include "gui/ContextMenuItem.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/Settings.h"
#include "gui/Tree.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/ImagePreviewElement.h"
#include "guicomponents/TreeViewSwitcher.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace ClipUserPathTests {

namespace {

using GuiComponents::FileSystemItem;

constexpr const char* kCdlKey = "com.apple.proapps.color.asc-cdl";
constexpr const char* kVideoKey = "com.kova.camera.look.video_param";
constexpr const char* kExposureKey = "com.kova.camera.ExposureIndexAsa";
constexpr const char* kWhiteKey = "com.kova.camera.WhiteBalanceKelvin";

// The MXF clip's look differs from the movie's in every CDL value, so
// that each take shows whose look came.
AppTest::ClipLook mxfLook() {
  AppTest::ClipLook look;
  const double slope[3] = {0.875, 1.125, 1.375};
  const double offset[3] = {-0.015625, 0.0078125, 0.03125};
  const double power[3] = {0.9375, 1.125, 1.0625};
  for (int c = 0; c < 3; ++c) {
    look.slope[c] = slope[c];
    look.offset[c] = offset[c];
    look.power[c] = power[c];
  }
  look.saturation = 1.25;
  return look;
}

uint32_t floatBits(double value) {
  const float single = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &single, 4);
  return bits;
}

// The camera header words of the MXF clip: picture size, white balance,
// exposure index, a log target colour space (the look stays editable), the
// look name "Dusk" and the look's CDL (saturation at 252, then slope, offset
// and power).
std::string mxfHeaderWords(const AppTest::ClipLook& look) {
  std::ostringstream words;
  words << "header_words={\"20\": 360, \"24\": 200, \"92\": 4300, \"116\": 1280, \"188\": 2, \"204\": "
        << (uint32_t{'D'} | uint32_t{'u'} << 8 | uint32_t{'s'} << 16 | uint32_t{'k'} << 24) << ", \"208\": 0, \"252\": "
        << floatBits(look.saturation);
  int at = 256;
  for (const double* triple : {look.slope, look.offset, look.power}) {
    for (int c = 0; c < 3; ++c, at += 4) words << ", \"" << at << "\": " << floatBits(triple[c]);
  }
  words << "}";
  return words.str();
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

using TestSupport::programOutput;

// Every key exiftool lists of a file, by tag name.
std::map<std::string, std::string> exiftoolKeys(const std::string& path) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(programOutput({"exiftool", "-a", "-s", "-s", "-Keys:all", path}));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    keys[trimmed(line.substr(0, colon))] = line.substr(colon + 2);
  }
  return keys;
}

// The timecode frames after an HH:MM:SS:FF start at 24 frames a second.
std::string timecodeAfter(const std::string& start, int frames) {
  int h = 0, m = 0, s = 0, f = 0;
  EXPECT_EQ(std::sscanf(start.c_str(), "%d:%d:%d:%d", &h, &m, &s, &f), 4) << start;
  const int total = ((h * 60 + m) * 60 + s) * 24 + f + frames;
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", total / 86400, total / 1440 % 60, total / 24 % 60,
                total % 24);
  return text;
}

Gui::Button* findButton(Gui::Object& root, const std::string& text) {
  for (Gui::Object* child : root.getChildren()) {
    auto* button = dynamic_cast<Gui::Button*>(child);
    if (button && button->isVisible() && button->getText() == text) return button;
    if (Gui::Button* inner = findButton(*child, text)) return inner;
  }
  return nullptr;
}

class ClipUserPathTest : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder = home->file("clips");
    mxfCube = home->file("mxf-look.cube");
    std::vector<std::string> options{"--mov-key", "com.kova.camera.look.name=1:Day Look",
                                     "--mov-key", std::string(kCdlKey) + "=0:" + AppTest::lookAtomHex(kCdlKey, movLook),
                                     "--mov-key", std::string(kVideoKey) + "=0:" + AppTest::lookAtomHex(kVideoKey, movLook),
                                     "--mov-key", std::string(kExposureKey) + "=1:800",
                                     "--mov-key", std::string(kWhiteKey) + "=1:5600",
                                     "--mov-key", "com.kova.camera.ColorGammaSxS=1:NACRE",
                                     "--mxf-config", R"(luts=[null, null, 17, null])",
                                     "--mxf-config", "lut_look=true",
                                     "--mxf-config", "lut_cube=\"" + mxfCube + "\"",
                                     "--mxf-config", "video_parameters=false",
                                     "--mxf-config", mxfHeaderWords(cdlOfMxf)};
    clips = AppTest::makeCameraClips(folder, options);
    browse(folder);
  }

  void browse(const std::string& path) {
    application->getSettings()->setString("FileBrowser.HomeDirectory", path);
    LMR::Notifications::Hub::instance().post(boost::make_shared<LMR::PreferencesChanged>());
    ASSERT_TRUE(pumpUntil([this] {
      FileSystemItem* item = homeItem();
      return item && item->isScanned() && !item->isRunning() && item->getChildCount() == 3;
    }, std::chrono::seconds(20)));
  }
  FileSystemItem* homeItem() const { return AppTest::homeItem(*window->getFileSystem()); }
  FileSystemItem* item(const std::string& text) const { return AppTest::childItem(homeItem(), text); }

  // A window point on the row, found through the tree's own hit test.
  void rowPoint(const std::string& text, int& x, int& y) {
    FileSystemItem* wanted = item(text);
    ASSERT_NE(wanted, nullptr) << text;
    if (!AppTest::rowPoint(*application, *window->getFileSystem()->getTree(), wanted, x, y)) {
      FAIL() << text << " has no row on screen";
    }
  }

  void moveMouse(int x, int y) {
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_TRUE(pumpUntil([&] { return window->getMousePosition().x == x && window->getMousePosition().y == y; }));
  }
  void click(int x, int y, int button = 1) {
    moveMouse(x, y);
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "click", std::to_string(button)}), 0);
    application->runPasses(2);
  }
  void clickRow(const std::string& text, int button = 1) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(rowPoint(text, x, y));
    click(x, y, button);
  }
  void clickButton(Gui::Object& root, const std::string& text) {
    Gui::Button* button = findButton(root, text);
    ASSERT_NE(button, nullptr) << text;
    click(button->getX(true) + button->getWidth() / 2, button->getY(true) + button->getHeight() / 2);
  }

  // A drag on the look panel's slope wheel, as MainWindowDesktopTest's; the
  // panel's children are laid out in its own offscreen picture.
  void dragSlopeWheel(int dx, int dy) {
    if (!window->getLookPanel()->isVisible()) window->toggleLookEditor();
    application->runPasses(2);
    LMR::LookPanel& panel = *window->getLookPanel();
    Gui::ColorWheel& wheel = panel.getCdlTab().getSlopeUnit().getWheel();
    const int cx = panel.getX(false) + wheel.getX(true) - panel.getX(true) + wheel.getWidth() / 2;
    const int cy = panel.getY(false) + wheel.getY(true) - panel.getY(true) + wheel.getHeight() / 2;
    moveMouse(cx, cy);
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousedown", "1"}), 0);
    application->runPasses(2);
    for (int step = 1; step <= 3; ++step) {
      ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousemove", std::to_string(cx + dx * step),
                                         std::to_string(cy + dy * step)}),
                0);
      application->runPasses(2);
    }
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "mouseup", "1"}), 0);
    ASSERT_TRUE(pumpUntil([this] { return model().isModified(); }));
  }

  // The window as the X server shows it, kept in LUMORA_SCREENSHOT_DIR
  // when that names a folder.
  void screenshot(const std::string& name) {
    application->runPasses(3);
    const std::string path = home->file(name + ".png");
    const std::string crop = std::to_string(window->getWidth()) + "x" + std::to_string(window->getHeight()) + "+0+0";
    ASSERT_EQ(TestSupport::runProgram({"import", "-window", "root", "-crop", crop, "+repage", path}), 0);
    if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR"))
      TestSupport::runProgram({"cp", path, std::string(keep) + "/" + name + ".png"});
  }

  std::string counter() const { return window->getPlayerToolbar()->getFrameCounterLabel()->getText(); }
  LMR::LookModel& model() const { return *window->getLookModel(); }
  LMR::PlaybackThread& playback() const { return *window->getPlaybackThread(); }

  // Clicks the clip's row; true once the viewer shows its first frame.
  void openByClick(const std::string& row, int frames) {
    ASSERT_NO_FATAL_FAILURE(clickRow(row));
    const std::string first = "1/" + std::to_string(frames);
    ASSERT_TRUE(pumpUntil(
        [&] { return window->getClipState()->getCurrentClipPath() == folder + "/" + row && counter() == first; },
        std::chrono::seconds(20)))
        << row << " " << counter();
  }

  // Space starts the clip and stops it again some frames on; the counter
  // and the time label then show where it stands.
  int playAndStop(int frames) {
    const int stopped = stops;
    EXPECT_EQ(TestSupport::runProgram({"xdotool", "key", "space"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return counter() != "1/" + std::to_string(frames); })) << counter();
    EXPECT_EQ(TestSupport::runProgram({"xdotool", "key", "space"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return stops > stopped && !playback().isPlaying(); }));
    settle();
    int shown = 0, total = 0;
    EXPECT_EQ(std::sscanf(counter().c_str(), "%d/%d", &shown, &total), 2) << counter();
    EXPECT_EQ(total, frames);
    return shown;
  }

  void settle() {
    // Set on the playback thread.
    std::atomic<bool> refreshed{false};
    boost::signals2::scoped_connection connection = playback().refreshed.connect([&] { refreshed = true; });
    playback().postRefresh();
    EXPECT_TRUE(pumpUntil([&] { return refreshed.load(); }));
    application->processMessages();
    application->runPasses(2);
  }

  void expectCdl(const AppTest::ClipLook& look, double tolerance) {
    double slope[3], offset[3], power[3], saturation = 0.0;
    model().getSlope(slope);
    model().getOffset(offset);
    model().getPower(power);
    model().getSaturation(saturation);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(slope[c], look.slope[c], tolerance) << c;
      EXPECT_NEAR(offset[c], look.offset[c], tolerance) << c;
      EXPECT_NEAR(power[c], look.power[c], tolerance) << c;
    }
    EXPECT_NEAR(saturation, look.saturation, tolerance);
  }

  // The rows of one group of a metadata tab, name to value.
  std::map<std::string, std::string> panelRows(const std::string& tabName, const std::string& group) {
    std::map<std::string, std::string> rows;
    LMR::MetaDataTab* tab = window->getMetaDataPanel()->getTab(tabName);
    EXPECT_NE(tab, nullptr) << tabName;
    if (!tab || !tab->getGroupWidget(group)) return rows;
    for (auto [name, value] : tab->getRowLabels(tab->getGroupWidget(group))) {
      if (name->isVisible()) rows[name->getText()] = trimmed(value->getText());
    }
    return rows;
  }

  // 'p' with the chooser answered: the DPX snapshot's size and depth as
  // identify reads them, and the record's texts.
  std::vector<std::string> snapshotRecord(const std::string& path) {
    answerFileDialog(path);
    EXPECT_EQ(TestSupport::runProgram({"xdotool", "key", "p"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return choosersAnswered > 0 && std::ifstream(path).good(); }));
    EXPECT_EQ(programOutput({"identify", "-format", "%w %h %z", path}),
              std::to_string(AppTest::CameraClips::kWidth) + " " + std::to_string(AppTest::CameraClips::kHeight) +
                  " 10");
    return AppTest::readSnapshotRecord(path);
  }

  AppTest::ClipLook movLook;
  AppTest::ClipLook cdlOfMxf = mxfLook();
  std::string folder;
  // The MXF clip's LUT as its generator wrote it, for OpenColorIO.
  std::string mxfCube;
  AppTest::CameraClips clips;
  // Counted on the playback thread.
  std::atomic<int> stops{0};
};

TEST_F(ClipUserPathTest, CameraClipsFromTheBrowserToTheirSnapshots) {
  boost::signals2::scoped_connection stopCount = playback().playbackStopped.connect([this] { ++stops; });
  screenshot("user-path-browser");

  // In preview mode the movie's tile names its look and the look's parts.
  GuiComponents::TreeViewSwitcher& switcher = *window->getFileSystem()->getSwitcher();
  switcher.setViewType(GuiComponents::TreeViewSwitcher::Preview);
  ASSERT_TRUE(pumpUntil([&] {
    for (int i = 0; i < homeItem()->getChildCount(); ++i) {
      auto* entry = dynamic_cast<FileSystemItem*>(homeItem()->getChild(i));
      if (!entry || !entry->getTile() || !entry->getTile()->isReady()) return false;
    }
    return true;
  }, std::chrono::seconds(30)));
  const std::vector<std::string> tileRows = item("camera.mov")->getTile()->getRowValues();
  EXPECT_NE(std::find(tileRows.begin(), tileRows.end(), "Day Look (CDL+ VLP) "), tileRows.end())
      << testing::PrintToString(tileRows);
  screenshot("user-path-previews");
  switcher.setViewType(GuiComponents::TreeViewSwitcher::List);
  application->runPasses(3);

  // A click on the movie opens it with its look.
  ASSERT_NO_FATAL_FAILURE(openByClick("camera.mov", AppTest::CameraClips::kFrames));
  ASSERT_TRUE(pumpUntil([&] { return std::abs(slopeRed() - movLook.slope[0]) < 1e-6; }));
  expectCdl(movLook, 1e-6);
  EXPECT_FALSE(model().isModified());
  EXPECT_EQ(window->getLookFileName(), "Day Look");
  window->toggleLookEditor();
  application->runPasses(3);
  EXPECT_LE(AppTest::preLutDifferenceFromOcio(*window), 2.0) << "largest difference in 16-bit codes";
  screenshot("user-path-movie-look");

  // Space plays it; the time label reads the movie's timecode.
  const std::string start = programOutput(
      {"ffprobe", "-v", "error", "-show_entries", "stream_tags=timecode", "-of", "csv=p=0", clips.cameraMov});
  const int shown = playAndStop(AppTest::CameraClips::kFrames);
  LMR::Label& timeLabel = *window->getPlayerToolbar()->getTimeline()->getTimeLabel();
  timeLabel.chooseUnit(LMR::Label::TimecodeAbsolute);
  EXPECT_TRUE(pumpUntil([&] { return timeLabel.getValueText() == timecodeAfter(start.substr(0, 11), shown - 1); }))
      << timeLabel.getValueText() << " at " << shown << " from " << start;

  // The metadata panel: exiftool's keys, MediaInfo's size, the look's CDL.
  window->toggleMetaDataPanel();
  const std::map<std::string, std::string> exif = exiftoolKeys(clips.cameraMov);
  ASSERT_EQ(exif.count("KovaCameraExposureIndexAsa"), 1u) << "exiftool lists no exposure index";
  std::map<std::string, std::string> image;
  ASSERT_TRUE(pumpUntil([&] {
    image = panelRows("General Information", "Image");
    return !image["Image Width"].empty();
  }));
  EXPECT_NE(image["Exposure Index (ASA)"].find(exif.at("KovaCameraExposureIndexAsa")), std::string::npos)
      << image["Exposure Index (ASA)"];
  EXPECT_NE(image["White Balance"].find(exif.at("KovaCameraWhiteBalanceKelvin")), std::string::npos)
      << image["White Balance"];
  EXPECT_EQ(image["Image Width"] + "x" + image["Image Height"],
            programOutput({"mediainfo", "--Inform=Video;%Width%x%Height%", clips.cameraMov}));
  const std::map<std::string, std::string> cdlRows = panelRows("Look & Color", "CDL");
  const struct {
    const char* row;
    double value;
  } expectedRows[] = {{"CDL Slope R", movLook.slope[0]},     {"CDL Offset G", movLook.offset[1]},
                      {"CDL Power B", movLook.power[2]},     {"CDL Saturation", movLook.saturation}};
  for (const auto& row : expectedRows) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", row.value);
    EXPECT_EQ(cdlRows.count(row.row) ? cdlRows.at(row.row) : "<none>", text) << row.row;
  }
  screenshot("user-path-metadata");
  window->toggleMetaDataPanel();

  // A drag, then "Reset Look" (Yes) goes back to the clip's look.
  ASSERT_NO_FATAL_FAILURE(dragSlopeWheel(9, -5));
  window->getLookCommands()->resetLookSlot();
  ASSERT_NE(window->getMessageBox(), nullptr);
  ASSERT_NO_FATAL_FAILURE(clickButton(*window->getMessageBox(), "Yes"));
  ASSERT_TRUE(pumpUntil([&] { return !model().isModified(); }));
  expectCdl(movLook, 1e-6);

  // Another drag, and the MXF clip asks first; "Don't Save" takes its look.
  ASSERT_NO_FATAL_FAILURE(dragSlopeWheel(-9, 5));
  ASSERT_NO_FATAL_FAILURE(clickRow("camera.mxf"));
  ASSERT_TRUE(pumpUntil([&] {
    return window->getLookCommands()->getDiscardDialog() && window->getLookCommands()->getDiscardDialog()->isVisible();
  }));
  screenshot("user-path-discard-question");
  ASSERT_NO_FATAL_FAILURE(clickButton(*window->getLookCommands()->getDiscardDialog(), "Don't Save"));
  const std::string mxfFrames = programOutput({"mediainfo", "--Inform=Video;%FrameCount%", clips.cameraMxf});
  ASSERT_TRUE(pumpUntil(
      [&] { return window->getClipState()->getCurrentClipPath() == clips.cameraMxf && counter() == "1/" + mxfFrames; },
      std::chrono::seconds(20)))
      << counter();
  ASSERT_TRUE(pumpUntil([&] { return !model().isModified(); }));
  // The header holds single-precision values.
  expectCdl(cdlOfMxf, 1e-6);
  // The block's LUT is the look's 3D LUT.
  EXPECT_TRUE(model().getCameraImageCore()->hasUser3DLut());
  playAndStop(std::stoi(mxfFrames));
  screenshot("user-path-mxf");
  // The picture is the clip's look over the frame: far from black, and
  // what OpenColorIO's ASC CDL and the clip's LUT make of the viewer's own
  // source pixels, with the look's normalisation.
  const AppTest::ViewerLookComparison mxfPicture = AppTest::viewerLookAgainstOcio(*window, cdlOfMxf, mxfCube);
  EXPECT_GT(mxfPicture.pixels, 0);
  EXPECT_GT(mxfPicture.meanOutput, 8000.0);
  EXPECT_LE(mxfPicture.largestDifference, 3.0) << "largest difference in 16-bit codes";

  // 'p': the snapshot of the MXF clip records its header's keys.
  const std::string mxfShot = home->file("mxf-shot.dpx");
  const std::string lookName = window->getSnapshotBaseName().empty() ? "unknown" : window->getSnapshotBaseName();
  EXPECT_EQ(snapshotRecord(mxfShot), (std::vector<std::string>{"232", "1", "LMR", lookName, "1280", "4300", "LOOK"}));
  // ImageMagick finds the look's picture in it, not a black one.
  EXPECT_GT(std::stod(programOutput({"identify", "-format", "%[fx:mean]", mxfShot})), 0.2);
  std::map<std::string, std::string> keys;
  MetaDataExtractor().getClipMetaData(mxfShot, keys);
  EXPECT_EQ(keys, (std::map<std::string, std::string>{{"com.kova.camera.look.name", lookName},
                                                      {kExposureKey, "1280"},
                                                      {kWhiteKey, "4300"},
                                                      {"com.kova.camera.ColorGammaSxS", "LOOK"}}));

  // ffmpeg's own MXF plays too.
  ASSERT_NO_FATAL_FAILURE(openByClick("foreign.mxf", AppTest::CameraClips::kFrames));
  playAndStop(AppTest::CameraClips::kFrames);
  screenshot("user-path-foreign");

  // The movie's menu entry takes its look again.
  ASSERT_NO_FATAL_FAILURE(clickRow("camera.mov", 3));
  Gui::ContextMenu* menu = window->getFileSystem()->getContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->getItems().empty());
  Gui::ContextMenuItem& entry = *menu->getItems().front();
  EXPECT_EQ(entry.getLabel()->getText(), "Open look embedded in camera.mov");
  screenshot("user-path-context-menu");
  click(entry.getX(true) + entry.getWidth() / 2, entry.getY(true) + entry.getHeight() / 2);
  ASSERT_TRUE(pumpUntil([&] { return std::abs(slopeRed() - movLook.slope[0]) < 1e-6; }));
  expectCdl(movLook, 1e-6);

  // 'p' on the movie: its keys in the record, and back through our extractor.
  ASSERT_NO_FATAL_FAILURE(openByClick("camera.mov", AppTest::CameraClips::kFrames));
  const std::string movShot = home->file("mov-shot.dpx");
  EXPECT_EQ(snapshotRecord(movShot), (std::vector<std::string>{"232", "1", "LMR", "Day Look", "800", "5600", "LOOK"}));
  keys.clear();
  MetaDataExtractor().getClipMetaData(movShot, keys);
  EXPECT_EQ(keys, (std::map<std::string, std::string>{{"com.kova.camera.look.name", "Day Look"},
                                                      {kExposureKey, "800"},
                                                      {kWhiteKey, "5600"},
                                                      {"com.kova.camera.ColorGammaSxS", "LOOK"}}));
  screenshot("user-path-after-snapshots");
}

}  // namespace

}  // namespace ClipUserPathTests
