#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CameraClipFixtures.h"
#include "PlaybackFixture.h"
#include "PlayerToolbarFixture.h"
#include "app/playback/Label.h"
#include "app/playback/PlaybackThread.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "guicomponents/image/Image.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/clips/FileOpenCounter.h"

namespace CameraClipPlaybackTests {

using AppTest::CameraClips;
using Events = std::vector<std::string>;
using LMR::PlaybackThread;
using ClipInfoPtr = std::shared_ptr<const Clips::ClipInfo>;

namespace {

bool hasEvent(const Events& all, const std::string& event) {
  return std::find(all.begin(), all.end(), event) != all.end();
}

using TestSupport::programOutput;

// A camera movie of the test tree's generator with ProRes frames ffmpeg made
// (24 frames per second, start timecode 01:00:00:00) and the given text keys.
std::string cameraMovie(const std::string& path, int frames, const std::vector<std::string>& keys,
                        const std::string& rate = "24/1") {
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
                                     path,
                                     "--frames",
                                     std::to_string(frames),
                                     "--width",
                                     "72",
                                     "--height",
                                     "40",
                                     "--rate",
                                     rate,
                                     "--timecodes",
                                     "86400,0,0",
                                     "--no-default-keys"};
  for (const std::string& key : keys) arguments.insert(arguments.end(), {"--key", key});
  EXPECT_EQ(TestSupport::runProgram(arguments), 0);
  return path;
}

// What openClip reports on the caller's thread and the worker's clip facts.
class ClipReports {
 public:
  explicit ClipReports(PlaybackThread& thread) {
    connections.push_back(thread.clipOpened.connect([this](const std::string&, const ClipInfoPtr& info) {
      if (!info->traits.stillFrames) add(info->traits.frameHeaders ? "mxf opened" : "mov opened");
    }));
    connections.push_back(thread.noticeRaised.connect([this](const std::string& text) {
      add(text == PlaybackThread::kNacreNotice ? "notice N" : "notice " + text);
    }));
    connections.push_back(thread.encodingChecked.connect([this](bool log, bool rec709) {
      add(std::string("log ") + (log ? "1" : "0") + " rec709 " + (rec709 ? "1" : "0"));
    }));
    connections.push_back(
        thread.exposureIndexFound.connect([this](unsigned index) { add("ei " + std::to_string(index)); }));
    connections.push_back(thread.squeezeFound.connect([this](bool anamorphic, double factor) {
      add("squeeze " + std::to_string(anamorphic) + " " + std::to_string(factor));
    }));
  }
  Events take() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::move(events);
  }

 private:
  void add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
  }
  std::mutex mutex;
  Events events;
  std::vector<boost::signals2::scoped_connection> connections;
};

}  // namespace

using CameraClipPlaybackTest = PlaybackFixture;

// A camera movie opens with its keys: the exposure index, the missing colour
// gamma's notice, the squeeze of the early firmware, MediaInfo's frame count
// and picture size, and the per-frame timecodes that ffprobe's start
// timecode gives.
TEST_F(CameraClipPlaybackTest, QuicktimeClipOpensWithItsKeysAndTimecodes) {
  const std::string path =
      cameraMovie(folder->file("A001.mov"), 48,
                  {"com.kova.camera.CameraModel=1:KOVA VESTA Tiko", "com.kova.camera.SupVersion=1:5.0.2",
                   "com.kova.camera.PixelAspectRatio=1:2", "com.kova.camera.ExposureIndexAsa=1:1280",
                   "com.kova.camera.ProjectFps=22:24000"});
  ClipReports reports(*playback);
  playback->openClip(path, 0);
  // The worker's squeeze follows the checks openClip makes before it posts.
  ASSERT_TRUE(waitFor([](const Events& all) { return hasEvent(all, "pos 0"); }));
  EXPECT_EQ(reports.take(), (Events{"notice N", "mov opened", "log 1 rec709 0", "ei 1280", "squeeze 1 1.000000"}));
  EXPECT_TRUE(hasEvent(takeEvents(), "metadata"));

  const std::string info = programOutput({"mediainfo", "--Inform=Video;%FrameCount% %Width%x%Height%", path});
  std::string width, height;
  playback->getImageSizeText(path, width, height);
  playback->goToLastFrame();
  ASSERT_TRUE(waitFor([](const Events& all) { return hasEvent(all, "pos 47") && hasEvent(all, "range 48 0 47 0"); }));
  EXPECT_EQ(info, "48 " + width + "x" + height);

  const std::string start = programOutput(
      {"ffprobe", "-v", "error", "-show_entries", "stream_tags=timecode", "-of", "csv=p=0", path});
  EXPECT_NE(start.find("01:00:00:00"), std::string::npos) << start;
  EXPECT_EQ(playback->absoluteTimecode(47), "01:00:01:23");
  EXPECT_EQ(playback->relativeTimecode(47), "00:00:01:23");
  EXPECT_EQ(playback->absoluteTimecode(0), "01:00:00:00");
  EXPECT_EQ(playback->relativeTimecode(48), "00:00:00");
  EXPECT_EQ(playback->relativeTimecode(-1), "00:00:00");
  EXPECT_EQ(count("failed"), 0);
}

// Under "Auto" a QuickTime clip plays at its project rate, 24 frames per
// second without one, whether the camera recorded it in frames per 1000
// seconds or as a float in frames per second; the rate report carries it as
// the target. A rate that cannot be read gives way to the movie's own rate
// (25 here), and the user is told.
TEST_F(CameraClipPlaybackTest, AutoRateOfQuicktimeClips) {
  struct Case {
    std::string fps;  // empty: no key
    std::string target;
    bool notice;
  } cases[] = {{"com.kova.camera.ProjectFps=1:25000", "target 25", false},
               {"", "target 24", false},
               {"com.kova.camera.ProjectFps=22:24000", "target 24", false},
               {"com.kova.camera.ProjectFps=23:23.976", "target 23.976", false},
               {"com.kova.camera.ProjectFps=1:29.97", "target 29.97", false},
               {"com.kova.camera.ProjectFps=23:50000", "target 50", false},
               {"com.kova.camera.ProjectFps=1:none", "target 25", true},
               {"com.kova.camera.ProjectFps=22:0", "target 25", true},
               {"com.kova.camera.ProjectFps=22:4294967295", "target 25", true}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    std::vector<std::string> keys{"com.kova.camera.CameraModel=1:KOVA KORIN"};
    if (!c.fps.empty()) keys.push_back(c.fps);
    const std::string path = cameraMovie(folder->file("rate" + std::to_string(index++) + ".mov"), 4, keys, "25/1");
    ClipReports reports(*playback);
    const int stoppedBefore = count("stopped");
    playback->openClip(path, 0);
    const Events opened = reports.take();
    const bool noticed = std::any_of(opened.begin(), opened.end(), [](const std::string& event) {
      return event.rfind("notice The clip's project frame rate cannot be read", 0) == 0;
    });
    EXPECT_EQ(noticed, c.notice);
    playback->configureFps(PlaybackThread::kRateAuto);
    playback->play();
    ASSERT_TRUE(waitForCount("stopped", stoppedBefore + 1)) << c.target;
    EXPECT_TRUE(waitFor([&](const Events& all) { return hasEvent(all, c.target); })) << c.target;
    takeEvents();
  }
}

// A playback waits for its next frame without leaving requests waiting: at
// half a frame a second a stop is answered long before the next frame.
TEST_F(CameraClipPlaybackTest, RequestsAreAnsweredWhileAFrameWaitsForItsTime) {
  const std::string path = cameraMovie(
      folder->file("slow.mov"), 8, {"com.kova.camera.CameraModel=1:KOVA KORIN", "com.kova.camera.ProjectFps=22:500"});
  playback->openClip(path, 0);
  playback->configureFps(PlaybackThread::kRateAuto);
  ASSERT_TRUE(waitFor([](const Events& all) { return hasEvent(all, "pos 0"); }));
  ASSERT_TRUE(settle());
  takeFrames();
  playback->play();
  // The first frame played has gone all the way through the frame queue, so
  // the worker waits for the second. Its position report travels apart from
  // the frame and may come after it.
  ASSERT_TRUE(waitForFrames(1));
  ASSERT_TRUE(waitFor([](const Events& all) { return hasEvent(all, "pos 1"); }));
  takeEvents();
  const auto asked = std::chrono::steady_clock::now();
  playback->stop();
  ASSERT_TRUE(waitFor([](const Events& all) { return hasEvent(all, "stopped"); }));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
  EXPECT_FALSE(hasEvent(takeEvents(), "pos 2"));
}

// A file that is no camera movie is refused with the movie reader's error,
// on the caller's thread; the next clip opens and plays as before.
TEST_F(CameraClipPlaybackTest, ForeignMoviesAreRefusedAndTheNextClipPlays) {
  const std::string foreign = folder->file("foreign.mov");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=24",
                                     "-frames:v", "4", "-c:v", "prores_ks", "-y", foreign}),
            0);
  const std::string truncated = folder->file("cut.mov");
  const std::string good = cameraMovie(folder->file("good.mov"), 4, {"com.kova.camera.CameraModel=1:KOVA KORIN"});
  TestSupport::runProgram({"sh", "-c", "head -c 3000 '" + good + "' > '" + truncated + "'"});
  for (const std::string& path : {foreign, truncated, folder->file("missing.mov")}) {
    try {
      playback->openClip(path, 0);
      ADD_FAILURE() << path << " opened";
    } catch (const ErrorValue& error) {
      EXPECT_NE(error.message.find("Failed to load file at path " + path), std::string::npos) << error.message;
    }
  }
  playback->openClip(good, 0);
  ASSERT_TRUE(waitFor([](const Events& all) { return hasEvent(all, "range 4 0 3 0"); }));
  EXPECT_EQ(count("failed"), 0);
}

// The open report hands on the reader's info itself, its format's traits
// and its recorded look among it, the one the window's clip look reads
// later: nothing needs to reopen the clip to learn its kind or its look.
TEST_F(CameraClipPlaybackTest, TheOpenReportCarriesTheClipsInfo) {
  const std::string path = AppTest::cameraClips().cameraMxf;
  ClipInfoPtr reported;
  boost::signals2::scoped_connection listening =
      playback->clipOpened.connect([&](const std::string& opened, const ClipInfoPtr& info) {
        if (opened == path) reported = info;
      });
  playback->openClip(path, 0);
  ASSERT_TRUE(reported);
  EXPECT_EQ(reported, playback->openedClipInfo(path));
  EXPECT_TRUE(reported->traits.frameHeaders);
  EXPECT_FALSE(reported->traits.stillFrames);
  EXPECT_TRUE(reported->hasCameraHeader);
  EXPECT_EQ(reported->recordedLookBlock, Clips::ClipReaderRegistry::open(path)->info().recordedLookBlock);
  ASSERT_TRUE(settle());
}

using CameraClipTimeLabelTest = PlayerToolbarFixture;

// The window's time label of a camera movie, and of ffmpeg's MXF without
// camera headers, follows the clip's per-frame lists: at frame 47 of a clip
// starting at 01:00:00:00, 01:00:01:23 as absolute and 00:00:01:23 as
// relative timecode, and the frame number.
TEST_F(CameraClipTimeLabelTest, TimeLabelReadsTheMoviesTimecodes) {
  const std::string movie = cameraMovie(folder->file("B001.mov"), 48,
                                        {"com.kova.camera.CameraModel=1:KOVA KORIN",
                                         "com.kova.camera.ColorGammaSxS=1:NACRE", "com.kova.camera.ProjectFps=22:24000"});
  for (const std::string& path : {movie, AppTest::cameraClips().foreignMxf}) {
    SCOPED_TRACE(path);
    openSequence(path, 48);
    playback().goToLastFrame();
    ASSERT_TRUE(pumpUntil([&] { return counter() == "48/48"; })) << counter();
    ASSERT_TRUE(settle());
    struct Unit {
      LMR::Label::UnitType unit;
      const char* text;
    } units[] = {{LMR::Label::TimecodeAbsolute, "01:00:01:23"},
                 {LMR::Label::TimecodeRelative, "00:00:01:23"},
                 {LMR::Label::FramecountRelative, "48"}};
    for (const Unit& u : units) {
      timeLabel().chooseUnit(u.unit);
      EXPECT_TRUE(pumpUntil([&] { return timeText() == u.text; })) << u.text << " " << timeText();
    }
  }
}

// The camera MXF's time label follows the BCD timecode words of its frames'
// camera headers, which count on from the clip's start timecode at the
// header's rate: here 25 frames a second from 10:59:59:22, across the hour.
// ffprobe reads the same start from the clip.
TEST_F(CameraClipTimeLabelTest, TimeLabelReadsTheMxfHeadersTimecodes) {
  const int start = ((10 * 60 + 59) * 60 + 59) * 25 + 22;
  const std::string path =
      AppTest::cachedClipFolder({"--clips", "mxf", "--mxf-config", "rate=[25, 1]", "--mxf-config",
                                 "start_timecode=" + std::to_string(start), "--mxf-config",
                                 R"(header_words={"20": 360, "24": 200, "116": 800, "188": 2})"}) +
      "/camera.mxf";
  EXPECT_EQ(programOutput({"ffprobe", "-v", "error", "-show_entries", "format_tags=timecode", "-of", "csv=p=0", path}),
            "10:59:59:22");
  openSequence(path, CameraClips::kFrames);
  timeLabel().chooseUnit(LMR::Label::TimecodeAbsolute);
  struct Frame {
    int frame;
    const char* text;
  } frames[] = {{0, "10:59:59:22"}, {1, "10:59:59:23"}, {3, "11:00:00:00"}, {47, "11:00:01:19"}};
  for (const Frame& f : frames) {
    playback().renderFrame(f.frame);
    const std::string shown = std::to_string(f.frame + 1) + "/" + std::to_string(CameraClips::kFrames);
    ASSERT_TRUE(pumpUntil([&] { return counter() == shown; })) << counter();
    EXPECT_TRUE(pumpUntil([&] { return timeText() == f.text; })) << f.text << " " << timeText();
  }
  EXPECT_FALSE(screenshot("mxf-time-label").empty());
}

// An MXF clip whose first camera header cannot be read (here ffmpeg's own,
// without the maker's metadata) gives no verdict from unset bytes: log
// encoded, the log notice, no exposure index. The clip look values of the
// clip before are forgotten; those stored while this clip opens stay.
TEST_F(CameraClipPlaybackTest, MxfWithoutReadableHeaderCountsAsUnknown) {
  const std::string path = folder->file("foreign.mxf");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=24",
                                     "-frames:v", "4", "-c:v", "prores_aw", "-profile:v", "3", "-f", "mxf", "-y", path}),
            0);
  playback->setLookLutName("earlier clip");
  const double slope[3] = {2.0, 2.0, 2.0}, offset[3] = {0.5, 0.5, 0.5}, power[3] = {3.0, 3.0, 3.0};
  playback->setLookCdl(slope, offset, power, 0.25);
  boost::signals2::scoped_connection storing = playback->clipOpened.connect(
      [this](const std::string&, const ClipInfoPtr&) { playback->setLookVideoParameters(0.45, 0.1, 0.9); });
  ClipReports reports(*playback);
  playback->openClip(path, 0);
  EXPECT_EQ(reports.take(), (Events{"mxf opened", "notice N", "log 1 rec709 0"}));
  EXPECT_EQ(playback->getLookLutName(), "");
  double s[3], o[3], p[3], saturation = 0.0;
  playback->getLookCdl(s, o, p, saturation);
  EXPECT_EQ((std::vector<double>{s[0], o[1], p[2], saturation}), (std::vector<double>{1.0, 0.0, 1.0, 1.0}));
  double gamma = 0.0, black = 0.0, knee = 0.0;
  playback->getLookVideoParameters(gamma, black, knee);
  EXPECT_EQ((std::vector<double>{gamma, black, knee}), (std::vector<double>{0.45, 0.1, 0.9}));
  ASSERT_TRUE(settle());
}

// Camera MXF clips: the first header decides the encoding and exposure
// index; MediaInfo's frame count and picture size; under "Auto" the
// header's project rate sets the pace, 24 frames per second when the rate
// is unset or 0. The frames' timecode words count at the header's rate from
// the clip's start (frame 86400); at an unset rate or 0 there is none.
TEST_F(CameraClipPlaybackTest, CameraMxfClipsPlayAtTheirHeadersRate) {
  struct Case {
    const char* what;
    uint32_t rate;
    uint32_t colorSpace;
    Events opened;
    std::string target;
    std::string lastFrame;  // the range report of frame 3
  } cases[] = {
      {"25 fps, log", 25000, 2, {"mxf opened", "log 1 rec709 0", "ei 1280"}, "target 25",
       "range 4 0 3 " + std::to_string(0x00573603)},  // 00:57:36:03
      {"rate unset, Rec. 709", 0xFFFFFFFFu, 0, {"mxf opened", "log 0 rec709 1", "ei 1280"}, "target 24",
       "range 4 0 3 0"},
      {"rate 0, other", 0, 3, {"mxf opened", "log 0 rec709 0", "ei 1280"}, "target 24", "range 4 0 3 0"},
  };
  for (const Case& c : cases) {
    const std::string words = "header_words={\"20\": 360, \"24\": 200, \"116\": 1280, \"188\": " +
                              std::to_string(c.colorSpace) + ", \"420\": " + std::to_string(c.rate) + "}";
    const std::string mxf =
        AppTest::cachedClipFolder({"--clips", "mxf", "--frames", "4", "--mxf-config", words}) + "/camera.mxf";
    ClipReports reports(*playback);
    const int stoppedBefore = count("stopped");
    const int reportsBefore = count(c.lastFrame);
    playback->openClip(mxf, 0);
    EXPECT_EQ(reports.take(), c.opened) << c.what;
    playback->configureFps(PlaybackThread::kRateAuto);
    playback->play();
    ASSERT_TRUE(waitForCount("stopped", stoppedBefore + 1)) << c.what;
    EXPECT_TRUE(waitFor([&](const Events& all) { return hasEvent(all, c.target); })) << c.what;
    EXPECT_GT(count(c.lastFrame), reportsBefore) << c.what;
    EXPECT_EQ(count("failed"), 0) << c.what;
    std::string width, height;
    playback->getImageSizeText("", width, height);
    EXPECT_EQ(programOutput({"mediainfo", "--Inform=Video;%FrameCount% %Width%x%Height%", mxf}),
              "4 " + width + "x" + height)
        << c.what;
    takeEvents();
  }
}

// Every frame of the three camera clips, asked for one by one from the
// playback worker and read back from the image it hands to the viewer's
// queue, matches ffmpeg's decode of that frame: at 40 dB at least, and better
// than the decode of either neighbour.
TEST_F(CameraClipPlaybackTest, EveryFramePlayedMatchesFfmpegsDecode) {
  constexpr size_t kSamples = size_t(CameraClips::kWidth) * CameraClips::kHeight * 3;
  const CameraClips& clips = AppTest::cameraClips();
  int shown = -1;
  std::vector<uint16_t> pixels;
  inspectFrame = [&](GuiComponents::Image& frame) {
    shown = static_cast<int>(frame.getFrameNumber());
    pixels = readTexture16(frame.getTexture());
  };
  for (const std::string& path : {clips.cameraMov, clips.cameraMxf, clips.foreignMxf}) {
    SCOPED_TRACE(path);
    const std::vector<uint16_t>& expected = AppTest::ffmpegFrames(path);
    ASSERT_EQ(expected.size(), kSamples * CameraClips::kFrames);
    // Opening renders frame 0.
    playback->openClip(path, 0);
    for (int k = 0; k < CameraClips::kFrames; ++k) {
      if (k > 0) playback->renderFrame(k);
      ASSERT_TRUE(waitFor([&](const Events&) { return shown == k; })) << k;
      shown = -1;
      ASSERT_EQ(pixels.size(), kSamples) << k;
      const double own = AppTest::psnr16(pixels.data(), &expected[k * kSamples], kSamples);
      EXPECT_GE(own, 40.0) << k;
      for (int neighbour : {k - 1, k + 1}) {
        if (neighbour < 0 || neighbour >= CameraClips::kFrames) continue;
        EXPECT_GT(own, AppTest::psnr16(pixels.data(), &expected[neighbour * kSamples], kSamples))
            << k << " against " << neighbour;
      }
    }
  }
  EXPECT_EQ(count("failed"), 0);
}

// From openClip to the first frame on screen, the camera MXF and the camera
// movie are each opened once: a movie's frames and keys share one open.
TEST_F(CameraClipPlaybackTest, OpeningToTheFirstFrameOpensTheFileOnce) {
  const std::string movie = cameraMovie(folder->file("A002.MOV"), 4, {"com.kova.camera.CameraModel=1:KOVA KORIN"});
  struct Case {
    std::string path;
    int opens;
  } cases[] = {{AppTest::cameraClips().cameraMxf, 1}, {movie, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    takeEvents();
    ClipTests::FileOpenCounter counter(c.path);
    playback->openClip(c.path, 0);
    ASSERT_TRUE(waitFor([](const Events& all) { return hasEvent(all, "pos 0"); }));
    EXPECT_EQ(counter.count(), c.opens);
  }
}

}  // namespace CameraClipPlaybackTests
