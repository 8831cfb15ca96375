/*
 * Feeds LookModel::loadLutFile with .cube and .lut files and checks the 33^3 table, the signals
 * and the ErrorValue that come out. The files are baked by ociobakelut or composed as text, and
 * lie in the fixture's temporary folder. For baked files the model's table, flattened by
 * lutValues, is compared number by number with OpenColorIO's own reading from ocioGrid, so both
 * have to list the points in the same order. Refused files are loaded over a known first LUT,
 * which must survive them. The baking tests need ociobakelut and a Python with PyOpenColorIO on
 * the machine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "LookModelSignals.h"
#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace LookModelUserLutTests {

namespace {

// Points per axis. The highest index is 32, so index / 32.0 runs from 0 to exactly 1. The
// "LUT_3D_SIZE 33" headers and the n = 33 of the Python script repeat the number and have to
// change with it.
constexpr int kN = 33;
// Compared with the whole message, so a change of wording in the model fails the test.
constexpr const char* kClipped =
    "The cube luts have to be on a scale from 0 to 1 and have been clipped to valid range!";

// A .cube text of 33 points per axis, red fastest, from a function of the
// grid coordinates.
template <typename F>
std::string cubeText(F value) {
  // The stream's default of six significant digits writes a multiple of 1/32 exactly: 1/32 is
  // 0.03125 and 31/32 is 0.96875. An unedited first point comes out as "0 0 0", which the NaN case
  // below searches for.
  std::ostringstream out;
  out << "TITLE \"test\"\nLUT_3D_SIZE 33\n";
  for (int b = 0; b < kN; ++b)
    for (int g = 0; g < kN; ++g)
      for (int r = 0; r < kN; ++r) {
        double rgb[3] = {r / 32.0, g / 32.0, b / 32.0};
        // The callback edits the triple in place, so an empty lambda leaves an identity cube.
        value(rgb);
        out << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2] << '\n';
      }
  return out.str();
}

// Flattens the table to r, g, b triples in stored order; 35937 points give 107811 numbers.
// ocioGrid yields the same order, with blue running fastest, so the two can be compared by index.
std::vector<int> lutValues(const LMR::LookModel::Lut3d& lut) {
  std::vector<int> values;
  // The cast comes first so that the whole product is computed in size_t.
  const size_t points = static_cast<size_t>(lut.m_size) * lut.m_size * lut.m_size;
  for (size_t i = 0; i < points; ++i) {
    values.insert(values.end(), {lut.m_data[i].r, lut.m_data[i].g, lut.m_data[i].b});
  }
  return values;
}

// OpenColorIO's reading of a LUT file at the 33^3 grid points, red slowest,
// as floats scaled to 65535.
std::vector<float> ocioGrid(const std::string& lutPath, const std::string& outPath) {
  // With -c, Python puts "-c" in sys.argv[0], so the LUT path is argv[1] and the output path
  // argv[2]. The raw config adds no colour conversion to the one in the file. Samples lie on the
  // grid points, where linear interpolation gives back the stored entries. struct.pack writes
  // native four-byte floats, which can be copied straight back on the same machine.
  const std::string script =
      "import sys, struct, PyOpenColorIO as OCIO\n"
      "config = OCIO.Config.CreateRaw()\n"
      "t = OCIO.FileTransform(src=sys.argv[1], interpolation=OCIO.INTERP_LINEAR)\n"
      "cpu = config.getProcessor(t).getDefaultCPUProcessor()\n"
      "n = 33\n"
      "pixels = []\n"
      "for r in range(n):\n"
      "  for g in range(n):\n"
      "    for b in range(n):\n"
      "      pixels += [r / (n - 1), g / (n - 1), b / (n - 1)]\n"
      "out = cpu.applyRGB(pixels)\n"
      "open(sys.argv[2], 'wb').write(struct.pack('%df' % len(out), *[v * 65535 for v in out]))\n";
  // A failed run gives an empty vector, which the size check in expectLoadedAsOcioReadsIt turns
  // into a test failure.
  if (TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, lutPath, outPath}) != 0) return {};
  const std::string bytes = TestSupport::readFile(outPath);
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

class LookModelUserLutTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = folder.file(name);
    TestSupport::writeFile(path, text);
    return path;
  }
  // Bakes a CDL grade with OpenColorIO's baker in the given format.
  std::string bake(const std::string& format, const std::string& name) {
    const std::string path = folder.file(name);
    const int status =
        TestSupport::runProgram({"ociobakelut", "--slope", "0.9", "0.8", "0.7", "--offset", "0.02", "0.01", "0",
                                 "--power", "1.1", "1.0", "0.9", "--format", format, "--cubesize", "33", path});
    // An empty path marks a failed bake; the tests assert that it is not empty before they use it.
    return status == 0 ? path : std::string();
  }
  // The tolerance is in 16-bit codes, 1.0 being 1/65535 of full scale. A failing ASSERT in here
  // returns from this helper alone, and the calling test goes on with its own checks.
  void expectLoadedAsOcioReadsIt(const std::string& ourPath, const std::string& ocioPath, double tolerance) {
    const ErrorValue result = model.loadLutFile(ourPath);
    EXPECT_FALSE(result.isError) << result.message;
    const std::vector<float> expected = ocioGrid(ocioPath, folder.file("grid.bin"));
    ASSERT_EQ(expected.size(), 3u * kN * kN * kN);
    const std::vector<int> ours = lutValues(model.getLut3d());
    ASSERT_EQ(ours.size(), expected.size());
    double worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
      worst = std::max(worst, std::fabs(ours[i] - static_cast<double>(expected[i])));
    EXPECT_LE(worst, tolerance);
    // Red at the last point, which is white: index 3 * 35936 = 107808. The baked grade gives about
    // (1 * 0.9 + 0.02)^1.1 = 0.912 there, near 59800.
    EXPECT_GT(ours[3 * (kN * kN * kN - 1)], 50000) << "not an empty table";
  }

  TestSupport::TemporaryFolder folder;
  LMR::LookModel model;
};

TEST_F(LookModelUserLutTest, ACubeBakedByOpenColorIOBecomesTheUserLutAsOpenColorIOReadsIt) {
  const std::string path = bake("iridas_cube", "graded.cube");
  ASSERT_FALSE(path.empty());
  // Created after the bake and before the load, so that it records what the load emits.
  LookModelSignals signals(model);
  expectLoadedAsOcioReadsIt(path, path, 1.0);
  EXPECT_EQ(model.getUserLutName(), "graded.cube");
  EXPECT_TRUE(model.isUserLutEnabled());
  EXPECT_TRUE(model.isUserLutLoaded());
  // Comparing vectors checks the order as well: mode first, then the loaded state, then the file.
  EXPECT_EQ(signals.only({"userLut"}),
            (std::vector<std::string>{"userLutModeChanged(1)", "userLutLoaded(1)", "userLutFileChanged"}));
}

TEST_F(LookModelUserLutTest, ALustreMeshBakedByOpenColorIOBecomesTheUserLutAsOpenColorIOReadsIt) {
  const std::string baked = bake("lustre", "graded.3dl");
  ASSERT_FALSE(baked.empty());
  ASSERT_NE(TestSupport::readFile(baked).find("Mesh"), std::string::npos);
  // The same text is stored again under .lut because loadLutFile refuses other extensions than
  // .lut and .cube, while OpenColorIO reads the baked .3dl.
  const std::string path = write("graded.lut", TestSupport::readFile(baked));
  // 12-bit codes scaled to 16 bits and truncated: less than one code apart.
  expectLoadedAsOcioReadsIt(path, baked, 1.0);
  EXPECT_EQ(model.getUserLutName(), "graded.lut");
}

TEST_F(LookModelUserLutTest, ValuesOverOneAreClippedAndReportedButLoad) {
  // Red passes 1 from index 22 on: 22 / 32 * 1.5 = 1.03125, while index 21 gives 0.984375.
  const std::string path = write("hot.cube", cubeText([](double rgb[3]) { rgb[0] *= 1.5; }));
  const ErrorValue result = model.loadLutFile(path);
  // The warning comes back with isError set although the LUT is in place, so a caller has to look
  // at the code to tell it from a refusal.
  EXPECT_TRUE(result.isError);
  EXPECT_EQ(result.message, kClipped);
  EXPECT_NE(result.code, LMR::LookModel::kLutFileRefused) << "a warning beside the file field";
  EXPECT_TRUE(model.isUserLutEnabled());
  // A row is r * 33 + g, with blue along it, so row 32 * 33 is full red without green. Row 16 * 33
  // holds 0.5 * 1.5 = 0.75, which times 65535 is 49151.25 and is stored as 49151.
  const LMR::LookModel::Lut3d& lut = model.getLut3d();
  EXPECT_EQ(lut.m_rows[32 * kN][0].r, 65535) << "red clipped at 1";
  EXPECT_EQ(lut.m_rows[16 * kN][0].r, 49151) << "0.75 scaled and rounded";
}

// Every refused file leaves the look exactly as it was, user LUT included.
TEST_F(LookModelUserLutTest, BadFilesLeaveTheLookUnchanged) {
  // The constant green of 0.25 sets this table apart from an identity, so an overwrite would show.
  // The same model then serves the whole loop.
  ASSERT_FALSE(model.loadLutFile(write("first.cube", cubeText([](double rgb[3]) { rgb[1] = 0.25; }))).isError);
  const std::vector<int> before = lutValues(model.getLut3d());

  // The 5 in the header means 2^5 + 1 = 33 points per axis, and the 12 is the bit depth. This mesh
  // stops after 100 points.
  std::string lustreShort = "Mesh 5 12\n";
  for (int i = 0; i < 100; ++i) lustreShort += "1 2 3\n";
  // Here 2^4 + 1 = 17 points per axis. The mesh is complete for that size, so the size is what
  // gets it refused.
  std::string lustre17 = "Mesh 4 12\n";
  for (int i = 0; i < 17 * 17 * 17; ++i) lustre17 += "100 200 300\n";
  std::string lustreNegative = "Mesh 5 12\n";
  // The number of points is right; a single negative value spoils the mesh.
  for (int i = 0; i < kN * kN * kN; ++i) lustreNegative += i == 500 ? "-7 0 0\n" : "10 20 30\n";
  std::string cubeShort = "LUT_3D_SIZE 33\n";
  for (int i = 0; i < 100; ++i) cubeShort += "0.1 0.2 0.3\n";
  std::string cube17 = "LUT_3D_SIZE 17\n";
  for (int i = 0; i < 17 * 17 * 17; ++i) cube17 += "0.1 0.2 0.3\n";
  std::string cubeNan = cubeText([](double[3]) {});
  // The + 1 steps over the newline, and the five characters "0 0 0" become "nan 0 0". The text
  // keeps its number of lines, but one no longer counts as a value line, hence 35936 in the
  // expected message.
  cubeNan.replace(cubeNan.find("\n0 0 0\n") + 1, 5, "nan 0 0");
  std::string lustreNan = "Mesh 5 12\n";
  for (int i = 0; i < kN * kN * kN; ++i) lustreNan += i == 9 ? "nan 1 1\n" : "10 20 30\n";
  std::string cubeTooLong = cubeText([](double[3]) {}) + "0.5 0.5 0.5\n";
  std::string lustreTooLong = "Mesh 5 12\n";
  for (int i = 0; i <= kN * kN * kN; ++i) lustreTooLong += "10 20 30\n";
  std::string cubeDomain = cubeText([](double[3]) {});
  // Goes in ahead of the size line, as part of the header. The table is an identity within 0 to 1,
  // so the declared domain is the reason for the refusal.
  cubeDomain.insert(cubeDomain.find("LUT_3D_SIZE"), "DOMAIN_MAX 2 2 2\n");
  std::string cubeRange = cubeText([](double[3]) {});
  cubeRange.insert(cubeRange.find("LUT_3D_SIZE"), "LUT_3D_INPUT_RANGE 0.0 4.0\n");

  struct Case {
    const char* name;
    std::string text;
    const char* message;  // prefix of the returned error
    const char* found;    // what the message says the file holds
    bool refused;         // for a message box rather than beside the file field
  };
  const Case cases[] = {
      {"look.CUBE", cubeText([](double[3]) {}), "Only .lut and .cube files", "", true},
      {"look.txt", cubeText([](double[3]) {}), "Only .lut and .cube files", "", true},
      {"short.lut", lustreShort, "An error occured while reading the lut!", "100 of 35937 points", true},
      {"seventeen.lut", lustre17, "The LUT has to have 33 interpolation points in each color!",
       "a mesh of 17 points in each color", true},
      {"negative.lut", lustreNegative, "An error occured while reading the lut!", "below 0 or beyond its bit depth",
       true},
      {"empty.lut", "", "An error occured while reading the lut!", "", true},
      {"short.cube", cubeShort, "An error occured while reading the cube lut!", "value lines: 100,", true},
      {"seventeen.cube", cube17, "LUT has to be 33^3!", "\"LUT_3D_SIZE 17\": 17 points per axis", true},
      {"nan.cube", cubeNan, "An error occured while reading the cube lut!", "value lines: 35936,", true},
      {"nan.lut", lustreNan, "An error occured while reading the lut!", "", true},
      {"long.cube", cubeTooLong, "An error occured while reading the cube lut!", "value lines: 35938,", true},
      {"long.lut", lustreTooLong, "An error occured while reading the lut!", "", true},
      {"domain.cube", cubeDomain, "An error occured while reading the cube lut!", "\"DOMAIN_MAX 2 2 2\"", true},
      {"range.cube", cubeRange, "An error occured while reading the cube lut!", "\"LUT_3D_INPUT_RANGE 0.0 4.0\"", true},
      {"missing.cube", "", "Could not open file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder.file(c.name);
    // The missing file gets a path but is not written, so opening it fails.
    if (std::string(c.name) != "missing.cube") path = write(c.name, c.text);
    LookModelSignals signals(model);
    const ErrorValue result = model.loadLutFile(path);
    EXPECT_TRUE(result.isError);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(c.found), std::string::npos) << result.message;
    // Compares two truth values, so the missing file must come back with a code other than
    // kLutFileRefused.
    EXPECT_EQ(result.code == LMR::LookModel::kLutFileRefused, c.refused) << result.code;
    // The streamed part of an assertion is evaluated on failure alone, when there is an event for
    // front() to return.
    EXPECT_TRUE(signals.events.empty()) << signals.events.front();
    EXPECT_EQ(model.getUserLutName(), "first.cube");
    EXPECT_TRUE(lutValues(model.getLut3d()) == before);
  }
}

// Files far larger than a 33-point LUT can be are refused by their size,
// before they are read, with the file and the reason (sparse: nothing of
// them is written to the disk).
TEST_F(LookModelUserLutTest, FilesTooLargeForAUserLutAreRefusedUnread) {
  struct Case {
    const char* name;
    const char* header;
    std::uintmax_t bytes;
    const char* message;
  } cases[] = {
      {"huge.lut", "Mesh 5 12\n", 195000000u, "An error occured while reading the lut!"},
      {"huge.cube", "LUT_3D_SIZE 33\n", 1200000000u, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(c.name, c.header);
    // Extends the file behind its proper header up to the given size.
    std::filesystem::resize_file(path, c.bytes);
    const ErrorValue result = model.loadLutFile(path);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    EXPECT_NE(result.message.find("File \"" + path + "\" is too large: " + std::to_string(c.bytes) + " bytes"),
              std::string::npos)
        << result.message;
    EXPECT_FALSE(model.isUserLutLoaded());
  }
}

// The user LUT replaces the video look: a video edit made before the load
// stops acting, so the picture is the LUT alone and a saved and reopened
// look shows the same picture.
TEST_F(LookModelUserLutTest, AVideoEditBeforeTheLoadStopsActing) {
  const std::string cube = folder.file("warm.cube");
  AppTest::writeWarmCube(cube);
  LMR::LookModel plain;
  ASSERT_FALSE(plain.loadLutFile(cube).isError);
  LMR::LookModel edited;
  // Both setters move the video look off its defaults; the load has to put the defaults back, or
  // the table would differ from that of the plain model.
  edited.setGamma(1.0625);
  edited.setRedSaturation(1.3);
  ASSERT_FALSE(edited.loadLutFile(cube).isError);
  EXPECT_TRUE(lutValues(edited.getLut3d()) == lutValues(plain.getLut3d()));
  EXPECT_TRUE(edited.hasDefaultVideoParameters());

  const std::string path = folder.file("warm.kvl");
  edited.saveLookFile(path);
  // A fresh model holds nothing of the edited one, so its table comes from loading the look file.
  LMR::LookModel reopened;
  reopened.loadLookFile(path);
  EXPECT_TRUE(lutValues(reopened.getLut3d()) == lutValues(edited.getLut3d()));
}

}  // namespace

}  // namespace LookModelUserLutTests
