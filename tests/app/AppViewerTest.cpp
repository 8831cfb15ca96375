#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "app/look/HelperFiles.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "guicomponents/image/TextureImage.h"
#include "luts/CLUT.h"
#include "platform/ExecutablePath.h"
#include "sefra/Shader.h"
#include "sefra/Texture.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/sefra/GpuFixture.h"

namespace AppViewerTests {

namespace {

// All 65536 codes in a 256 x 256 frame: red the code, green its complement,
// blue a scrambled order, so that every channel sees every code.
std::vector<uint16_t> everyCode() {
  std::vector<uint16_t> rgb(65536 * 3);
  for (uint32_t i = 0; i < 65536; ++i) {
    rgb[i * 3] = static_cast<uint16_t>(i);
    rgb[i * 3 + 1] = static_cast<uint16_t>(65535 - i);
    rgb[i * 3 + 2] = static_cast<uint16_t>((i * 40503u) & 0xFFFF);
  }
  return rgb;
}

template <class T>
void writeBinary(const std::string& path, const std::vector<T>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
}

std::vector<uint16_t> readCodes(const std::string& path, size_t count) {
  std::vector<uint16_t> values(count);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * 2));
  return in.good() ? values : std::vector<uint16_t>();
}

int worstDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  if (a.size() != b.size()) return 65536;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// numpy's reference of the look stages: the pre-LUTs picked by code, the
// matrix applied and clamped, OpenColorIO's tetrahedral FileTransform of the
// cube, then gain and offset, clamped and rounded to 16 bits.
const char* const kReference =
    "import sys, numpy as np, PyOpenColorIO as ocio\n"
    "src, luts, cube, dst = sys.argv[1:5]\n"
    "m = np.array([float(v) for v in sys.argv[5:14]], dtype=np.float32).reshape(3, 3)\n"
    "gain = np.array([float(v) for v in sys.argv[14:17]], dtype=np.float32)\n"
    "offset = np.array([float(v) for v in sys.argv[17:20]], dtype=np.float32)\n"
    "codes = np.fromfile(src, dtype=np.uint16).reshape(-1, 3)\n"
    "tables = np.fromfile(luts, dtype=np.uint16).reshape(3, 65536)\n"
    "pre = np.stack([tables[c][codes[:, c]] for c in range(3)], axis=1).astype(np.float32) / 65535.0\n"
    "x = np.clip(pre @ m.T, 0.0, 1.0).astype(np.float32)\n"
    "config = ocio.Config.CreateRaw()\n"
    "t = ocio.FileTransform(cube, interpolation=ocio.INTERP_TETRAHEDRAL)\n"
    "config.getProcessor(t).getDefaultCPUProcessor().applyRGB(x)\n"
    "x = np.clip(x * gain + offset, 0.0, 1.0)\n"
    "np.round(x * 65535.0).astype(np.uint16).tofile(dst)\n";

}  // namespace

TEST_F(ViewerFixture, StartsWithTheReferenceStillFromTheHelperFolder) {
  EXPECT_EQ(viewer->getName(), "LMR Viewer");
  EXPECT_EQ(viewer->getImage()->getHeight(), 1080);
  EXPECT_EQ(viewer->getLoadMessage(), nullptr);
  const std::string expected = LMR::helperFilePath(Platform::executablePath()) + "pictra.dpx";
  EXPECT_EQ(LMR::pictraImagePath(LMR::helperFilePath(Platform::executablePath())), expected);
  EXPECT_FALSE(TestSupport::readFile(expected).empty()) << expected;
}

// A missing or damaged still is named in a message box and the viewer goes
// on with what it had; the image remembered before it comes back once, and
// a second return with nothing remembered pushes nothing.
TEST_F(ViewerFixture, AStillThatCannotBeShownLeavesAMessageAndTheViewerRunning) {
  const std::vector<uint16_t> grey(16 * 8 * 3, 20000);
  const auto frame = show(grey, 16, 8);
  const std::string pictra = LMR::pictraImagePath(LMR::helperFilePath(Platform::executablePath()));
  const std::string truncated = home->file("truncated.dpx");
  TestSupport::writeFile(truncated, TestSupport::readFile(pictra).substr(0, 3000));
  for (const std::string& path : {home->file("missing.dpx"), truncated}) {
    SCOPED_TRACE(path);
    viewer->loadReferenceImage(path);
    ASSERT_NE(viewer->getLoadMessage(), nullptr);
    EXPECT_EQ(viewer->getLoadMessage()->getTextLabel()->getText(), path);
    EXPECT_FALSE(viewer->getLoadMessage()->getDetailLabel()->getText().empty());
    application->runPasses(3);
    EXPECT_EQ(viewer->getImage(), frame);
  }
  viewer->loadPictraImage();
  ASSERT_TRUE(pumpUntil([&] { return viewer->getImage()->getWidth() == 1920; }));
  viewer->submitPendingImage();
  ASSERT_TRUE(pumpUntil([&] { return viewer->getImage() == frame; }));
  viewer->submitPendingImage();
  application->runPasses(3);
  EXPECT_EQ(viewer->getImage(), frame);
}

// The render without calibration: three pre-LUTs, a CDL matrix that drives
// some codes past 0 and 1, a 33-point cube baked by ociobakelut and a
// gain/offset agree with numpy and OpenColorIO within one 16-bit code.
TEST_F(ViewerFixture, RenderWithoutCalibrationAgreesWithNumpyAndOpenColorIO) {
  const std::vector<uint16_t> codes = everyCode();
  show(codes, 256, 256);
  const std::string cube = home->file("look.cube");
  ASSERT_EQ(TestSupport::runProgram({"ociobakelut", "--slope", "0.9", "0.95", "0.85", "--offset", "0.05", "0.02", "0.1",
                                     "--power", "0.8", "1.1", "1.2", "--format", "iridas_cube",
                                     "--cubesize", "33", cube}),
            0);

  std::vector<uint16_t> tables(3 * 65536);
  for (int i = 0; i < 65536; ++i) {
    const double x = i / 65535.0;
    tables[i] = static_cast<uint16_t>(std::lround(65535 * std::pow(x, 0.8)));
    tables[65536 + i] = static_cast<uint16_t>(std::lround(65535 * std::pow(x, 1.25)));
    tables[2 * 65536 + i] = static_cast<uint16_t>(std::lround(65535 * (0.05 + 0.9 * x)));
  }
  sefra1DLUT preLuts[3] = {sefra1DLUT(window->getGpu()), sefra1DLUT(window->getGpu()), sefra1DLUT(window->getGpu())};
  for (int c = 0; c < 3; ++c) {
    ASSERT_FALSE(preLuts[c].create().isError);
    ASSERT_FALSE(preLuts[c].setData(tables.data() + c * 65536).isError);
  }
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(33);
  const ErrorValue read = lattice.readCubeFile(cube, 65535);
  ASSERT_FALSE(read.isError) << read.message;
  sefra3DLUT look(window->getGpu());
  ASSERT_FALSE(look.setData(lattice).isError);

  const std::array<double, 9> matrix{1.2, -0.15, -0.05, -0.1, 1.15, -0.05, 0.05, -0.2, 1.15};
  const std::array<double, 3> gain{0.95, 0.9, 1.0};
  const std::array<double, 3> offset{0.02, -0.01, 0.0};
  viewer->setPreLuts(preLuts[0], preLuts[1], preLuts[2]);
  viewer->setLookLut(look);
  viewer->setPreLutsEnabled(true);
  viewer->setLookLutEnabled(true);
  viewer->setCdlMatrix(matrix);
  viewer->setNormalization(gain, offset);

  sefra::Texture out(window->getGpu());
  try {
    viewer->renderWithoutCalibration(out);
  } catch (const ErrorValue& error) {
    FAIL() << error.message;
  }
  const std::vector<uint16_t> rendered = readTexture16(out);

  const std::string input = home->file("in.rgb16");
  const std::string luts = home->file("luts.u16");
  const std::string expectedPath = home->file("expected.rgb16");
  writeBinary(input, codes);
  writeBinary(luts, tables);
  std::vector<std::string> command = {TestSupport::pythonInterpreter(), "-c", kReference, input, luts, cube,
                                      expectedPath};
  for (double v : matrix) command.push_back(std::to_string(v));
  for (double v : gain) command.push_back(std::to_string(v));
  for (double v : offset) command.push_back(std::to_string(v));
  ASSERT_EQ(TestSupport::runProgram(command), 0);
  const int worst = worstDifference(rendered, readCodes(expectedPath, codes.size()));
  RecordProperty("worst_code_difference", worst);
  EXPECT_LE(worst, 1);

  // NACRE mode takes out every look stage: the frame comes back unchanged.
  {
    TestSupport::LogCapture log;
    viewer->nacreMode(true);
    EXPECT_EQ(log.count("DBG: Viewer::nacreMode - enabled: 1\n"), 1) << log.text();
  }
  EXPECT_EQ(viewer->getPostPreLutCode("inColor"), "");
  EXPECT_EQ(viewer->getPostLookLutCode("inColor"), "");
  viewer->renderWithoutCalibration(out);
  EXPECT_EQ(worstDifference(readTexture16(out), codes), 0);

  // Leaving it switches both LUT stages back on.
  viewer->nacreMode(false);
  viewer->renderWithoutCalibration(out);
  EXPECT_LE(worstDifference(readTexture16(out), readCodes(expectedPath, codes.size())), 1);
}

namespace {

// The look stages a viewer test sets up: pre-LUT tables and a 2-point
// lattice on the 16-bit scale, the matrix and the normalisation.
struct LookStages {
  std::array<double, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 3> gain{1, 1, 1};
  std::array<double, 3> offset{0, 0, 0};
  // Every pre-LUT entry i holds i * preScale; every lattice corner its
  // coordinates times latticeScale.
  double preScale = 1.0;
  double latticeScale = 1.0;
};

std::vector<uint16_t> preLutTable(double scale) {
  std::vector<uint16_t> table(65536);
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<uint16_t>(std::lround(i * scale));
  return table;
}

CLUT<RgbTriple<int>> scaledLattice(double scale) {
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(2);
  const int top = static_cast<int>(std::lround(65535 * scale));
  for (int i = 0; i < 8; ++i) lattice.m_data[i] = {(i >> 2) * top, ((i >> 1) & 1) * top, (i & 1) * top};
  return lattice;
}

// The look of the stages on the CPU, per code; the lattice is linear, so
// its interpolation is exact.
std::vector<uint16_t> expectedLook(const std::vector<uint16_t>& codes, const LookStages& s) {
  const std::vector<uint16_t> table = preLutTable(s.preScale);
  std::vector<uint16_t> out(codes.size());
  for (size_t p = 0; p < codes.size(); p += 3) {
    double pre[3];
    for (int c = 0; c < 3; ++c) pre[c] = table[codes[p + c]] / 65535.0;
    for (int r = 0; r < 3; ++r) {
      double v = 0;
      for (int c = 0; c < 3; ++c) v += s.matrix[3 * r + c] * pre[c];
      v = std::clamp(std::clamp(v, 0.0, 1.0) * s.latticeScale * s.gain[r] + s.offset[r], 0.0, 1.0);
      out[p + r] = static_cast<uint16_t>(std::lround(v * 65535));
    }
  }
  return out;
}

// The viewer with the look stages in textures it already uses: the edits of
// a drag.
void applyLook(LMR::Viewer& viewer, std::vector<sefra1DLUT>& preLuts, sefra3DLUT& look, const LookStages& s) {
  const std::vector<uint16_t> table = preLutTable(s.preScale);
  for (sefra1DLUT& lut : preLuts) ASSERT_FALSE(lut.setData(table.data()).isError);
  ASSERT_FALSE(look.setData(scaledLattice(s.latticeScale)).isError);
  viewer.setPreLuts(preLuts[0], preLuts[1], preLuts[2]);
  viewer.setLookLut(look);
  viewer.setCdlMatrix(s.matrix);
  viewer.setNormalization(s.gain, s.offset);
}

// Both of the viewer's programs: the display program's full-size render and
// the render without calibration.
std::vector<uint16_t> displayRender(LMR::Viewer& viewer) {
  sefra::Texture rendered = viewer.renderTo();
  return readTexture16(rendered);
}

std::vector<uint16_t> applicationRender(LMR::Viewer& viewer, sefra::Gpu* gpu) {
  sefra::Texture out(gpu);
  viewer.renderWithoutCalibration(out);
  return readTexture16(out);
}

class ViewerLookEdit : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int p = 0; p < 16; ++p) {
      for (int c = 0; c < 3; ++c) codes.push_back(static_cast<uint16_t>((p * 4099 + c * 21001) % 65536));
    }
    show(codes, 4, 4);
    for (int c = 0; c < 3; ++c) {
      preLuts.emplace_back(window->getGpu());
      ASSERT_FALSE(preLuts.back().create().isError);
    }
    look = std::make_unique<sefra3DLUT>(window->getGpu());
    applyLook(*viewer, preLuts, *look, LookStages());
    viewer->setPreLutsEnabled(true);
    viewer->setLookLutEnabled(true);
    application->runPasses(2);
  }

  void expectRendersOf(const LookStages& stages) {
    const std::vector<uint16_t> expected = expectedLook(codes, stages);
    try {
      EXPECT_LE(worstDifference(displayRender(*viewer), expected), 1);
      EXPECT_LE(worstDifference(applicationRender(*viewer, window->getGpu()), expected), 1);
    } catch (const ErrorValue& error) {
      FAIL() << error.message;
    }
  }

  std::vector<uint16_t> codes;
  std::vector<sefra1DLUT> preLuts;
  std::unique_ptr<sefra3DLUT> look;
};

}  // namespace

// The steps of a look drag land in the programs already built: the picture
// follows every step and no program is compiled or linked again.
TEST_F(ViewerLookEdit, EditsReachBothProgramsWithoutANewProgram) {
  expectRendersOf(LookStages());
  const uint64_t links = sefra::Shader::linkCount();
  LookStages step;
  const struct {
    const char* what;
    void (*change)(LookStages&);
  } edits[] = {
      {"matrix", [](LookStages& s) { s.matrix = {1.2, -0.15, -0.05, -0.1, 1.15, -0.05, 0.05, -0.2, 1.15}; }},
      {"gain", [](LookStages& s) { s.gain = {0.8, 0.9, 1.1}; }},
      {"offset", [](LookStages& s) { s.offset = {0.02, -0.01, 0.05}; }},
      {"pre-LUT content", [](LookStages& s) { s.preScale = 0.75; }},
      {"look LUT content", [](LookStages& s) { s.latticeScale = 0.6; }},
      {"all back", [](LookStages& s) { s = LookStages(); }},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.what);
    edit.change(step);
    applyLook(*viewer, preLuts, *look, step);
    application->runPasses(1);
    expectRendersOf(step);
  }
  EXPECT_EQ(sefra::Shader::linkCount(), links);
}

// Values a float uniform cannot hold are refused and the look in use stays.
TEST_F(ViewerLookEdit, NonFiniteLookValuesAreRefusedAndThePreviousOnesKept) {
  LookStages kept;
  kept.matrix = {0.9, 0.1, 0, 0, 1, 0, 0, 0.2, 0.8};
  kept.gain = {1.5, 1, 1};
  kept.offset = {0, 0, 0.25};
  applyLook(*viewer, preLuts, *look, kept);
  const double bad[] = {NAN, INFINITY, -INFINITY, 1e39};
  for (double value : bad) {
    EXPECT_THROW(viewer->setCdlMatrix({1, 0, 0, 0, value, 0, 0, 0, 1}), ErrorValue) << value;
    EXPECT_THROW(viewer->setNormalization({1, value, 1}, {0, 0, 0}), ErrorValue) << value;
    EXPECT_THROW(viewer->setNormalization({1, 1, 1}, {0, 0, value}), ErrorValue) << value;
  }
  expectRendersOf(kept);
  viewer->setVideoNormalization(false);
  EXPECT_EQ(viewer->getPostLookLutCode("c"), "");
}

// Zoom limits against the fit zoom of the 1920 x 1080 still.
TEST_F(ViewerFixture, ZoomIsHeldBetweenLimitsThatDependOnTheFitZoom) {
  const struct {
    int width, height;
    double request;
    bool ignoreLimits;
    double zoom;
  } cases[] = {
      {384, 216, 0.05, false, 0.1},  // fit 0.2
      {58, 33, 0.05, false, 0.05},   // fit 0.03
      {384, 216, 12, false, 9},      {384, 216, 0.01, true, 0.01},
      {384, 216, 0.2, false, 0.2},
  };
  for (const auto& c : cases) {
    viewer->resize(c.width, c.height);
    viewer->setZoom(c.request, c.ignoreLimits);
    EXPECT_DOUBLE_EQ(viewer->getZoom().x, c.zoom) << c.width << " " << c.request;
    EXPECT_DOUBLE_EQ(viewer->getZoom().y, c.zoom) << c.width << " " << c.request;
  }
}

TEST_F(ViewerFixture, DesqueezeDividesTheVerticalZoom) {
  std::vector<Gui::Xy<double>> announced;
  viewer->zoomChanged.connect([&](const Gui::Xy<double>& zoom) { announced.push_back(zoom); });
  viewer->setZoom(1, true);
  viewer->setSqueezeFactor(2);
  EXPECT_DOUBLE_EQ(viewer->getZoom().y, 1) << "desqueezing is off";
  viewer->setDesqueezeEnabled(true);
  EXPECT_DOUBLE_EQ(viewer->getZoom().y, 0.5);
  viewer->setZoom(2, true);
  EXPECT_DOUBLE_EQ(viewer->getZoom().y, 1);
  ASSERT_FALSE(announced.empty());
  EXPECT_DOUBLE_EQ(announced.back().y, 1);
  // A clip without squeeze switches desqueezing off but keeps the applied
  // factor until desqueezing is set again.
  viewer->setSqueezeFactor(1);
  EXPECT_DOUBLE_EQ(viewer->getSqueeze(), 2);
  viewer->setDesqueezeEnabled(false);
  EXPECT_DOUBLE_EQ(viewer->getSqueeze(), 1);
  EXPECT_DOUBLE_EQ(viewer->getZoom().y, 2);
}

// Desqueezed by 2, a 16 x 1080 frame whose rows come in equal pairs renders
// into its first 540 texture rows, row r holding source row 2r; the pan
// offset goes back to the origin.
TEST_F(ViewerFixture, RenderOfADesqueezedPictureFillsHalfTheRows) {
  std::vector<uint16_t> rows(16 * 1080 * 3);
  for (int y = 0; y < 1080; ++y)
    for (int i = 0; i < 16 * 3; ++i) rows[static_cast<size_t>(y) * 48 + i] = static_cast<uint16_t>((y / 2) * 100);
  show(rows, 16, 1080);
  viewer->setSqueezeFactor(2);
  viewer->setDesqueezeEnabled(true);
  viewer->setOffset(3, 7);
  sefra::Texture out(window->getGpu());
  viewer->renderWithoutCalibration(out);
  EXPECT_EQ(viewer->getOffset().x, 0);
  EXPECT_EQ(viewer->getOffset().y, 0);
  const std::vector<uint16_t> rendered = readTexture16(out);
  ASSERT_EQ(rendered.size(), rows.size());
  int wrong = 0;
  for (int r = 0; r < 540; ++r) wrong += rendered[static_cast<size_t>(r) * 48 + 24] != rows[static_cast<size_t>(2 * r) * 48];
  EXPECT_EQ(wrong, 0);
}

TEST_F(ViewerFixture, PixelPickerSwitchesTheMouseModeAndAnnouncesIt) {
  int announced = 0;
  viewer->pixelPickerChanged.connect([&] { ++announced; });
  viewer->setPixelPickerEnabled(1);
  viewer->setPixelPickerEnabled(1);
  EXPECT_EQ(viewer->getMouseMode(), 2);
  viewer->setPixelPickerEnabled(0);
  EXPECT_EQ(viewer->getMouseMode(), 1);
  EXPECT_EQ(announced, 2);
}

}  // namespace AppViewerTests
