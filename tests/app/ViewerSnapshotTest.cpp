#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AppTestFiles.h"
#include "CommandsFixture.h"
#include "SnapshotRecord.h"
#include "app/look/CpuLook.h"
#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerSnapshots.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "fileio/CDPX.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/Settings.h"
#include "guicomponents/image/Image.h"
#include "metadata/DpxMetaData.h"
#include "metadata/TimecodeValue.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"
#include "tobel/img.h"

namespace ViewerSnapshotTests {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 32;

std::string cut(const std::string& text, size_t size) { return text.substr(0, size); }

// Smooth ramps in every plane, different across and down, so that a flip
// or a wrong line shows and JPEG keeps them well.
uint16_t rampSample(int c, int x, int y) {
  const int values[] = {8000 + 800 * x, 6000 + 1500 * y, 30000 + 300 * x - 400 * y};
  return static_cast<uint16_t>(values[c]);
}

void writeRampDpx(const std::string& path, const std::vector<std::pair<std::string, std::string>>& chunks) {
  std::vector<uint16_t> planes[3];
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) planes[c].push_back(rampSample(c, x, y));
  std::vector<const uint16_t*> lines[3];
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kHeight; ++y) lines[c].push_back(planes[c].data() + static_cast<size_t>(y) * kWidth);
  CDPX writer(16384);
  DpxMetaData meta;
  meta.timecode = TimecodeValue(0);
  writer.setImageMetaData(meta);
  ASSERT_FALSE(writer.Open(nullptr, path, "w").isError);
  for (const auto& [name, payload] : chunks) ASSERT_TRUE(writer.addUserDataChunk(name, payload.data(), payload.size()));
  const ErrorValue written = writer.WriteDPX16BitRGB(lines[0].data(), lines[1].data(), lines[2].data(), kHeight,
                                                     kWidth, 1, 0);
  ASSERT_FALSE(written.isError) << written.message;
  ASSERT_FALSE(writer.Close().isError);
}

// A record as an earlier snapshot left it in a frame: the clip's exposure
// index and white balance come from it.
std::string sourceRecord(const std::string& exposureIndex, const std::string& whiteBalance) {
  std::string record(232, '\0');
  record[0] = 1;
  std::memcpy(&record[4], "LMR", 3);
  record.replace(136, exposureIndex.size(), exposureIndex);
  record.replace(168, whiteBalance.size(), whiteBalance);
  record.replace(200, 5, "NACRE");
  return record;
}

// The largest difference between a 10-bit DPX as ImageMagick decodes it
// and 16-bit samples (planes interleaved) taken down to 10 bits.
int worst10BitDifference(const std::string& path, const std::vector<uint16_t>& expected, int planes, int height) {
  const std::vector<uint16_t> decoded = AppTest::imageMagickDecode(path);
  EXPECT_EQ(decoded.size(), static_cast<size_t>(kWidth) * height * 3);
  if (decoded.size() != static_cast<size_t>(kWidth) * height * 3) return 1 << 16;
  int worst = 0;
  for (size_t i = 0; i < static_cast<size_t>(kWidth) * height; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int want = expected[i * planes + c] >> 6;
      const int got = static_cast<int>(std::lround(decoded[i * 3 + c] * 1023.0 / 65535.0));
      worst = std::max(worst, std::abs(want - got));
    }
  }
  return worst;
}

// djpeg's decode against 16-bit samples (planes interleaved) taken down to
// 8 bits, in dB.
double jpegPsnr(const std::string& path, const std::vector<uint16_t>& expected, int planes) {
  std::string ppm;
  EXPECT_EQ(TestSupport::runProgram({"djpeg", "-pnm", path}, &ppm), 0);
  const std::string header = "P6\n64 32\n255\n";
  EXPECT_EQ(ppm.substr(0, header.size()), header);
  if (ppm.size() != header.size() + static_cast<size_t>(kWidth) * kHeight * 3) {
    ADD_FAILURE() << "djpeg gave " << ppm.size() << " bytes";
    return 0.0;
  }
  double squared = 0.0;
  for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
    for (int c = 0; c < 3; ++c) {
      const double d = static_cast<unsigned char>(ppm[header.size() + i * 3 + c]) - (expected[i * planes + c] >> 8);
      squared += d * d;
    }
  }
  const double mse = squared / (static_cast<double>(kWidth) * kHeight * 3);
  return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class ViewerSnapshotTest : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    clip = home->file("clip.dpx");
    writeRampDpx(clip, {{"KOVA.RAWMETADATAV3", AppTest::cameraHeader(25000, 0)},
                        {"KOVA.KORINMETADATA", sourceRecord("800", "5600")}});
    openClip(clip);
  }

  void openClip(const std::string& path) {
    window->openCommandLineFile({path});
    ASSERT_TRUE(pumpUntil([&] {
      std::shared_ptr<GuiComponents::Image> image = viewer().getImage();
      return window->getClipState()->getCurrentClipPath() == path && !viewer().isPictraShown() && image &&
             image->getFrameNumber() == 0 && image->getWidth() == kWidth;
    }));
  }

  LMR::Viewer& viewer() { return *window->getViewer(); }
  LMR::ViewerToolbar& toolbar() { return *window->getViewerToolbar(); }
  Gui::Settings& settings() { return *application->getSettings(); }

  // The snapshot with the chooser answered by the name.
  void snapshot(const std::string& name) {
    answerFileDialog(name);
    toolbar().takeSnapshot();
  }

  // What the snapshot renders: the look without the display calibration.
  std::vector<uint16_t> rendered() {
    sefra::Texture out(window->getGpu());
    viewer().renderWithoutCalibration(out);
    std::vector<uint16_t> samples = readTexture16(out);
    EXPECT_EQ(samples.size() % (static_cast<size_t>(kWidth) * kHeight), 0u);
    planes = static_cast<int>(samples.size() / (static_cast<size_t>(kWidth) * kHeight));
    return samples;
  }

  std::vector<std::string> readRecord(const std::string& path) { return AppTest::readSnapshotRecord(path); }

  std::string clip;
  int planes = 0;
};

// Texts of 32 bytes or more are cut to 31 at a character boundary, so that
// the terminating zero always fits.
TEST(ViewerSnapshotRecordTest, TextsAreFittedIntoTheirFields) {
  const std::string a31(31, 'a');
  const struct {
    std::string text;
    std::string fitted;
  } rows[] = {
      {"", ""},
      {"800", "800"},
      {a31, a31},
      {a31 + "b", a31},
      {std::string(40, 'c'), std::string(31, 'c')},
      {cut(a31, 30) + "\xc3\xa9", cut(a31, 30)},                 // a 2-byte character across byte 31
      {cut(a31, 29) + "\xc3\xa9", cut(a31, 29) + "\xc3\xa9"},      // ends at byte 31: kept
      {cut(a31, 29) + "\xe2\x82\xac", cut(a31, 29)},               // a 3-byte character
      {cut(a31, 28) + "\xf0\x9f\x98\x80" + "z", cut(a31, 28)},     // a 4-byte character
  };
  for (const auto& row : rows) EXPECT_EQ(LMR::ViewerSnapshots::fitToField(row.text), row.fitted) << row.text;

  const std::string record =
      LMR::ViewerSnapshots::makeRecord(std::string(40, 'n'), "800", std::string(32, '5'), "LOOK");
  ASSERT_EQ(record.size(), 232u);
  EXPECT_EQ(record.substr(104, 32), std::string(31, 'n') + '\0');
  EXPECT_EQ(record.substr(136, 32), "800" + std::string(29, '\0'));
  EXPECT_EQ(record.substr(168, 32), std::string(31, '5') + '\0');
  EXPECT_EQ(record.substr(200, 32), "LOOK" + std::string(28, '\0'));
}

// Each 16-bit sample becomes the nearest code of the file, read back by
// ImageMagick (DPX) and djpeg (JPEG): greys where cutting the low bits off
// lands a code too low (dark) or too high (bright). Flat 8 x 8 greys come
// back from a JPEG of quality 100 exactly.
TEST(ViewerSnapshotCodesTest, SamplesAreRoundedToTheNearestCodeOfTheFile) {
  const uint16_t greys[] = {0, 100, 2770, 32896, 61730, 65500, 65535};
  constexpr int kBlock = 8;
  const int width = kBlock * static_cast<int>(std::size(greys));
  Tobel::img<unsigned short> image;
  LMR::CpuLook::allocate(image, 3, kBlock, width);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < kBlock; ++y)
      for (int x = 0; x < width; ++x) image[c].line(y)[x] = greys[x / kBlock];
  TestSupport::TemporaryFolder folder("lumora-snapshot-codes");
  const std::string dpx = folder.file("codes.dpx");
  const std::string jpeg = folder.file("codes.jpg");
  LMR::ViewerSnapshots::writeDpx(image, dpx, LMR::ViewerSnapshots::makeRecord("", "", "", "LOOK"),
                                 LMR::ViewerSnapshots::Picture::Rec709Video);
  LMR::ViewerSnapshots::writeJpeg(image, jpeg);
  const std::vector<uint16_t> tenBit = AppTest::imageMagickDecode(dpx);
  std::string ppm;
  ASSERT_EQ(TestSupport::runProgram({"djpeg", "-pnm", jpeg}, &ppm), 0);
  const size_t pixels = static_cast<size_t>(width) * kBlock;
  ASSERT_EQ(tenBit.size(), pixels * 3);
  ASSERT_GE(ppm.size(), pixels * 3);
  const std::string eightBit = ppm.substr(ppm.size() - pixels * 3);
  for (size_t g = 0; g < std::size(greys); ++g) {
    const size_t centre = (kBlock / 2) * static_cast<size_t>(width) + g * kBlock + kBlock / 2;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(std::lround(tenBit[centre * 3 + c] * 1023.0 / 65535.0), std::lround(greys[g] * 1023.0 / 65535.0))
          << greys[g];
      EXPECT_EQ(static_cast<unsigned char>(eightBit[centre * 3 + c]), std::lround(greys[g] / 257.0)) << greys[g];
    }
  }
}

// A snapshot killed while it writes (by the file size limit, at the write that
// passes it) leaves its hidden folder; the next snapshot into that folder
// removes it once it has lain unchanged for a while. Folders of live writers,
// fresh ones and entries of any other name or kind stay.
TEST(ViewerSnapshotLeftoversTest, TheNextSnapshotRemovesWhatKilledOnesLeft) {
  Tobel::img<unsigned short> image;
  LMR::CpuLook::allocate(image, 3, 16, 64);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 64; ++x) image[c].line(y)[x] = rampSample(c, x, y);
  TestSupport::TemporaryFolder folder("lumora-snapshot-leftovers");
  const std::string shot = folder.file("shot.dpx");
  const std::string record = LMR::ViewerSnapshots::makeRecord("", "", "", "LOOK");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit binds every file the child writes, its inherited output too
    // when that is a file already past it: the child's log goes nowhere, so
    // only the snapshot reaches the limit.
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0 || dup2(nowhere, STDERR_FILENO) < 0) _exit(2);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    LMR::ViewerSnapshots::writeDpx(image, shot, record, LMR::ViewerSnapshots::Picture::Rec709Video);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  ASSERT_EQ(folder.entries().size(), 1u);
  const std::string left = *folder.entries().begin();
  const std::string dead = std::to_string(child);
  ASSERT_EQ(left.rfind(".lumora-snapshot-" + dead + "-", 0), 0u) << left;
  ASSERT_FALSE(fs::is_empty(folder.file(left)));

  const std::string own = std::to_string(getpid());
  const std::string fresh = ".lumora-snapshot-" + dead + "-900";
  const std::set<std::string> aged{".lumora-snapshot-" + own + "-900", ".lumora-snapshot-Ab12Cd", left};
  fs::create_directory(folder.file(fresh));
  for (const std::string& name : aged) fs::create_directory(folder.file(name));
  const std::string file = ".lumora-snapshot-" + dead + "-901";
  std::ofstream(folder.file(file)) << "not a folder";
  const timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 11 * 60, 0}};
  for (const std::string& name : aged) ASSERT_EQ(utimensat(AT_FDCWD, folder.file(name).c_str(), old, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, folder.file(file).c_str(), old, 0), 0);

  LMR::ViewerSnapshots::writeDpx(image, shot, record, LMR::ViewerSnapshots::Picture::Rec709Video);
  std::set<std::string> expected = aged;
  expected.erase(left);
  expected.insert({fresh, file, "shot.dpx"});
  EXPECT_EQ(folder.entries(), expected);
}

// 'p' with the file type unset: a 10-bit DPX of the desqueezed lines, its
// record read by a reader of our own and by the metadata extractor, its
// pixels the rendered picture's.
TEST_F(ViewerSnapshotTest, PKeyWritesATenBitDpxOfTheDesqueezedPicture) {
  viewer().setSqueezeFactor(2.0);
  viewer().setDesqueezeEnabled(true);
  ASSERT_EQ(window->getSnapshotBaseName(), "");
  const std::string path = home->file("shot.dpx");
  answerFileDialog(path);
  pressKeys("p");
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(path); }));
  EXPECT_EQ(choosersAnswered, 1);

  std::string identified;
  ASSERT_EQ(TestSupport::runProgram({"identify", "-format", "%w %h %z", path}, &identified), 0);
  EXPECT_EQ(identified, "64 16 10");
  EXPECT_EQ(readRecord(path), (std::vector<std::string>{"232", "1", "LMR", "unknown", "800", "5600", "LOOK"}));

  std::map<std::string, std::string> keys;
  MetaDataExtractor().getClipMetaData(path, keys);
  EXPECT_EQ(keys["com.kova.camera.look.name"], "unknown");
  EXPECT_EQ(keys["com.kova.camera.ExposureIndexAsa"], "800");
  EXPECT_EQ(keys["com.kova.camera.WhiteBalanceKelvin"], "5600");
  EXPECT_EQ(keys["com.kova.camera.ColorGammaSxS"], "LOOK");

  // The first 16 lines of the rendered picture, at 10 bits, top line first.
  const std::vector<uint16_t> expected = rendered();
  EXPECT_LE(worst10BitDifference(path, expected, planes, 16), 1);
}

// The image element's transfer characteristic as ImageMagick names it, and
// the byte that names its colorimetry.
std::pair<std::string, int> transferAndColorimetry(const std::string& path) {
  std::string transfer;
  TestSupport::runProgram({"identify", "-format", "%[dpx:image.element[0].transfer-characteristic]", path}, &transfer);
  std::ifstream file(path, std::ios::binary);
  file.seekg(780 + 22);
  return {transfer, file.get()};
}

// The display mode names itself in the record; only the look display names
// the look. A clip without exposure index and white balance leaves both
// fields empty. The header says what the pixels are: the camera's log in the
// NACRE mode, Rec. 709 video in the video mode and for a look to Rec. 709.
TEST_F(ViewerSnapshotTest, TheRecordNamesTheDisplayModeAndTheClipValues) {
  const std::string look = writeLook("Teal Orange.kvl", 1.1);
  window->getLookCommands()->openLookFile(look);
  ASSERT_TRUE(pumpUntil([&] { return window->getSnapshotBaseName() == "Teal Orange.kvl"; }));
  const struct {
    const char* name;
    void (LMR::ViewerToolbar::*show)();
    std::vector<std::string> record;
    std::pair<std::string, int> header;
  } rows[] = {
      {"look", &LMR::ViewerToolbar::switchToLookDisplay, {"Teal Orange.kvl", "800", "5600", "LOOK"}, {"ITU-R709", 6}},
      {"nacre", &LMR::ViewerToolbar::showNacreDisplay, {"", "800", "5600", "NACRE"}, {"Logarithmic", 0}},
      {"video", &LMR::ViewerToolbar::switchToVideoDisplay, {"", "800", "5600", "REC-709"}, {"ITU-R709", 6}},
  };
  for (const auto& row : rows) {
    (toolbar().*row.show)();
    const std::string path = home->file(std::string(row.name) + ".dpx");
    snapshot(path);
    const std::vector<std::string> record = readRecord(path);
    ASSERT_EQ(record.size(), 7u) << row.name;
    EXPECT_EQ(std::vector<std::string>(record.begin() + 3, record.end()), row.record) << row.name;
    EXPECT_EQ(transferAndColorimetry(path), row.header) << row.name;
  }
  toolbar().switchToLookDisplay();
  window->getLookModel()->setTargetColorSpace("P3-D65");
  ASSERT_EQ(window->getLookModel()->getTargetColorSpaceName(), "P3-D65");
  snapshot(home->file("p3.dpx"));
  EXPECT_EQ(transferAndColorimetry(home->file("p3.dpx")), (std::pair<std::string, int>{"UserDefined", 0}));

  const std::string plain = home->file("plain.dpx");
  writeRampDpx(plain, {});
  openClip(plain);
  toolbar().switchToLookDisplay();
  snapshot(home->file("plain-shot.dpx"));
  const std::vector<std::string> record = readRecord(home->file("plain-shot.dpx"));
  ASSERT_EQ(record.size(), 7u);
  EXPECT_EQ(record[4], "");
  EXPECT_EQ(record[5], "");
}

// "JPEG" through the toolbar's button: a baseline JPEG of quality 100, all
// lines with desqueezing off, within 40 dB of the rendered picture.
TEST_F(ViewerSnapshotTest, SnapshotButtonWritesAJpegOfTheRenderedPicture) {
  settings().setString("ViewerSnapshots.Type", "JPEG");
  Gui::Button& button = *toolbar().getSnapshotButton();
  ASSERT_TRUE(button.isEnabled());
  // Typed without extension: the chooser adds the one the snapshot offers.
  answerFileDialog(home->file("shot"));
  const int x = button.getX(true) + button.getWidth() / 2;
  const int y = button.getY(true) + button.getHeight() / 2;
  TestSupport::runProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  const std::string path = home->file("shot.jpg");
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(path); }));

  std::string quality;
  ASSERT_EQ(TestSupport::runProgram({"identify", "-format", "%Q", path}, &quality), 0);
  EXPECT_EQ(quality, "100");
  // Chroma at full resolution, as ImageMagick reads the frame header.
  std::string sampling;
  ASSERT_EQ(TestSupport::runProgram({"identify", "-format", "%[jpeg:sampling-factor]", path}, &sampling), 0);
  EXPECT_EQ(sampling, "1x1,1x1,1x1");
  const std::vector<uint16_t> expected = rendered();
  const double psnr = jpegPsnr(path, expected, planes);
  RecordProperty("jpeg_psnr_db", std::to_string(psnr));
  EXPECT_GE(psnr, 40.0);
}

// The colour-managed variant writes every line: the DPX the image as it
// was loaded (no look, no desqueeze), the JPEG the picture as the display
// program draws it.
TEST_F(ViewerSnapshotTest, ColourManagedSnapshotsWriteTheWholeImage) {
  viewer().setSqueezeFactor(2.0);
  viewer().setDesqueezeEnabled(true);
  const std::string dpx = home->file("managed.dpx");
  answerFileDialog(dpx);
  toolbar().takeColorManagedSnapshot();
  std::string identified;
  ASSERT_EQ(TestSupport::runProgram({"identify", "-format", "%w %h %z", dpx}, &identified), 0);
  EXPECT_EQ(identified, "64 32 10");
  std::vector<uint16_t> source;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) source.push_back(rampSample(c, x, y));
  EXPECT_LE(worst10BitDifference(dpx, source, 3, kHeight), 1);

  settings().setString("ViewerSnapshots.Type", "JPEG");
  const std::string jpeg = home->file("managed.jpg");
  answerFileDialog(jpeg);
  toolbar().takeColorManagedSnapshot();
  sefra::Texture displayed = viewer().renderTo();
  const std::vector<uint16_t> expected = readTexture16(displayed);
  EXPECT_GE(jpegPsnr(jpeg, expected, static_cast<int>(expected.size() / (static_cast<size_t>(kWidth) * kHeight))),
            40.0);
}

// A cancelled chooser does nothing; a file type that is neither DPX nor
// JPEG, or a path no file can have, shows the failure box with the reason
// as its detail, and leaves no file behind.
TEST_F(ViewerSnapshotTest, FailedSnapshotsShowTheReasonAndLeaveNoFile) {
  const std::string folder = home->file("shots");
  fs::create_directory(folder);
  snapshot("");
  EXPECT_EQ(toolbar().getMessageBox(), nullptr);
  EXPECT_TRUE(fs::is_empty(folder));

  std::ofstream(home->file("regular")) << "a file, not a folder";
  const struct {
    const char* type;
    std::string typed;
    std::string shown;
    std::string reason;
  } rows[] = {
      {"TIFF", folder + "/shot", folder + "/shot.jpg", "Unknown or incompatible file format 'TIFF'"},
      {"DPX 10 Bit", home->file("regular") + "/shot.dpx", home->file("regular") + "/shot.dpx", "regular"},
      {"JPEG", home->file("regular") + "/shot.jpg", home->file("regular") + "/shot.jpg", "regular"},
  };
  for (const auto& row : rows) {
    settings().setString("ViewerSnapshots.Type", row.type);
    snapshot(row.typed);
    Gui::GuiMessageBox* box = toolbar().getMessageBox();
    ASSERT_NE(box, nullptr) << row.type;
    EXPECT_TRUE(box->isVisible()) << row.type;
    EXPECT_EQ(box->getTextLabel()->getText(), "Failed to write file '" + row.shown + "'.") << row.type;
    EXPECT_NE(box->getDetailLabel()->getText().find(row.reason), std::string::npos)
        << row.type << ": " << box->getDetailLabel()->getText();
    EXPECT_TRUE(fs::is_empty(folder)) << row.type;
    box->accept();
  }
  EXPECT_TRUE(fs::is_regular_file(home->file("regular")));
}

}  // namespace

}  // namespace ViewerSnapshotTests
