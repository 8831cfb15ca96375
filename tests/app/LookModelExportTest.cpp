#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/ExportLutDialog.h"
#include "app/look/CpuLook.h"
#include "app/look/LookModel.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "tobel/img.h"

namespace LookModelExportTests {

using LMR::LookModel;
using TestSupport::thrownMessage;

namespace {

std::vector<double> lattice(int n) { return std::vector<double>(3 * static_cast<size_t>(n) * n * n, -7.0); }

// Interleaved 16-bit RGB codes.
using Pixels = std::vector<uint16_t>;

uint16_t code(double value) { return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0, 1.0) * 65535)); }

// Every point of an n-point lattice.
Pixels latticePoints(int n) {
  Pixels pixels;
  for (int r = 0; r < n; ++r)
    for (int g = 0; g < n; ++g)
      for (int b = 0; b < n; ++b)
        for (int c : {r, g, b}) pixels.push_back(code(c / (n - 1.0)));
  return pixels;
}

// Colours of camera footage in its log encoding: mostly greys from deep
// shadow to highlights with a little colour, a fifth of them saturated.
Pixels footageColours() {
  std::mt19937 random(56);
  auto unit = [&] { return random() / 4294967296.0; };
  Pixels pixels;
  for (int i = 0; i < 4000; ++i) {
    const double grey = 0.08 + 0.72 * unit();
    const double spread = i % 5 == 0 ? 0.35 : 0.06;
    for (int c = 0; c < 3; ++c) pixels.push_back(code(grey + spread * (2 * unit() - 1)));
  }
  return pixels;
}

// The look as the viewer and its snapshots render it, in its CPU form.
std::vector<double> renderedLook(LookModel& model, const Pixels& pixels) {
  const int32_t count = static_cast<int32_t>(pixels.size() / 3);
  Tobel::img<unsigned short> source, output;
  LMR::CpuLook::allocate(source, 3, 1, count);
  LMR::CpuLook::allocate(output, 3, 1, count);
  for (int c = 0; c < 3; ++c)
    for (int32_t x = 0; x < count; ++x) source[c].line(0)[x] = pixels[3 * x + c];
  LMR::CpuLook(model).apply(source, output);
  std::vector<double> result(pixels.size());
  for (int c = 0; c < 3; ++c)
    for (int32_t x = 0; x < count; ++x) result[3 * x + c] = output[c].line(0)[x];
  return result;
}

template <class T>
void writeRaw(const std::string& path, const std::vector<T>& values) {
  TestSupport::writeFile(path, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)));
}

// The look exported with the CDL for its own target, written as a .cube by
// our LUT package and applied to the pixels by OpenColorIO, in 16-bit codes.
std::vector<double> throughExportedCube(LookModel& model, int n, const Pixels& pixels) {
  TestSupport::TemporaryFolder folder;
  std::vector<double> values = lattice(n);
  model.exportLut3d(values.data(), n, true, model.getTargetColorSpaceIndex());
  writeRaw(folder.file("lattice.raw"), values);
  writeRaw(folder.file("pixels.raw"), pixels);
  const std::string python =
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "Resources" / "Python").string();
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     LUMORA_SOURCE_DIR "/tests/app/exported_cube_reference.py", python,
                                     folder.file("lattice.raw"), std::to_string(n), folder.file("pixels.raw"),
                                     folder.file("look.cube"), folder.file("looked.raw")},
                                    &output),
            0)
      << output;
  const std::string bytes = TestSupport::readFile(folder.file("looked.raw"));
  std::vector<double> looked(bytes.size() / sizeof(double));
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(looked.data()));
  EXPECT_EQ(looked.size(), pixels.size());
  return looked;
}

struct Difference {
  double mean = 0;
  double largest = 0;
};

Difference difference(const std::vector<double>& a, const std::vector<double>& b) {
  Difference d;
  if (a.size() != b.size() || a.empty()) {
    ADD_FAILURE() << a.size() << " against " << b.size() << " values";
    return d;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    d.mean += std::abs(a[i] - b[i]);
    d.largest = std::max(d.largest, std::abs(a[i] - b[i]));
  }
  d.mean /= static_cast<double>(a.size());
  return d;
}

// A video look with a tone map and a CDL that tints the shadows.
void gradeWithVideoLook(LookModel& model) {
  model.setSlope({1.25, 0.875, 1.125});
  model.setOffset({0.015625, -0.03125, 0.0});
  model.setPower({1.0625, 0.9375, 1.0});
  model.setSaturation(0.75);
  model.setKnee(0.625);
  model.setBlackGamma(0.375);
  model.setGamma(1.125);
  model.setVideoSaturation(1.25);
  model.setRedSaturation(1.5);
  model.setCyanSaturation(0.75);
}

// The .3dl and .3dmesh formats, which the package's mesh module writes.
bool isIntegerMesh(const LMR::ExportLutDialog::Format& format) {
  return std::string(format.writer).rfind("lustre.", 0) == 0;
}

// The lattice as OpenColorIO reads it back, at each point of its own grid,
// from every integer mesh format at every size the export dialog offers,
// each written by our LUT package: {format id and size, values}.
std::vector<std::pair<std::string, std::vector<double>>> meshExportsThroughOcio(
    const std::map<int, std::vector<double>>& lattices, const TestSupport::TemporaryFolder& folder) {
  std::vector<std::string> arguments = {
      TestSupport::pythonInterpreter(), LUMORA_SOURCE_DIR "/tests/app/mesh_exports_through_ocio.py",
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "Resources" / "Python").string(), folder.path()};
  for (const auto& [n, values] : lattices) writeRaw(folder.file("lattice-" + std::to_string(n) + ".raw"), values);
  std::vector<std::string> jobs;
  for (const LMR::ExportLutDialog::Format& format : LMR::ExportLutDialog::formats()) {
    if (!isIntegerMesh(format)) continue;
    for (int n : format.meshSizes) {
      jobs.push_back(std::string(format.id) + "-" + std::to_string(n));
      arguments.push_back(std::string(format.id) + ":" + std::to_string(n));
    }
  }
  std::string output;
  EXPECT_EQ(TestSupport::runProgram(arguments, &output), 0) << output;
  std::vector<std::pair<std::string, std::vector<double>>> read;
  for (const std::string& job : jobs) {
    const std::string bytes = TestSupport::readFile(folder.file(job + ".raw"));
    std::vector<double> values(bytes.size() / sizeof(double));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(values.data()));
    read.emplace_back(job, std::move(values));
  }
  return read;
}

std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
  return lines;
}

// What OpenColorIO makes of a .cdl file: slope, offset, power and saturation.
std::string readCdlWithOpenColorIO(const std::string& path) {
  const char* script =
      "import sys, PyOpenColorIO as O\n"
      "t = O.CDLTransform.CreateFromFile(sys.argv[1], '')\n"
      "print(' '.join('%.9g' % v for v in list(t.getSlope()) + list(t.getOffset()) + "
      "list(t.getPower()) + [t.getSat()]))\n";
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, path}, &output), 0);
  return output;
}

TEST(LookModelExport, DefaultCdlIsTheExactEighteenLineDocument) {
  TestSupport::TemporaryFolder folder;
  LookModel model;
  model.exportCdlXml(folder.file("look.cdl"), "");
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?> \r\n"
      "<!-- ASC CDL Parameter written by Lumora --> \r\n"
      "<ColorDecisionList xmlns=\"urn:ASC:CDL:v1.01\">\r\n"
      "\t<InputDescription>Corresponding to Look File  </InputDescription>\r\n"
      "\t<ColorDecision>\r\n"
      "\t\t<ColorCorrection>\r\n"
      "\t\t\t<SOPNode>\r\n"
      "\t\t\t\t<Description>ASC CDL Parameters to be applied to Nacre data</Description>\r\n"
      "\t\t\t\t<Slope> 1 1 1 </Slope>\r\n"
      "\t\t\t\t<Offset> 0 0 0 </Offset>\r\n"
      "\t\t\t\t<Power> 1 1 1 </Power>\r\n"
      "\t\t\t</SOPNode>\r\n"
      "\t\t\t<SatNode>\r\n"
      "\t\t\t\t<Saturation> 1 </Saturation>\r\n"
      "\t\t\t</SatNode>\r\n"
      "\t\t</ColorCorrection>\r\n"
      "\t</ColorDecision>\r\n"
      "</ColorDecisionList>\r\n";
  EXPECT_EQ(TestSupport::readFile(folder.file("look.cdl")), expected);
}

TEST(LookModelExport, CdlNumbersAndLookTextReachXmlAndOpenColorIO) {
  TestSupport::TemporaryFolder folder;
  LookModel model;
  model.setSlope({1.5, 0.523456789, 2});
  model.setOffset({0.00001, -0.25, 0.1});
  model.setPower({0.8, 1.25, 1.75});
  model.setSaturation(0.75);
  const std::string path = folder.file("graded look.cdl");
  model.exportCdlXml(path, "/looks/R&D <night> \"A\".kvl");

  const std::vector<std::string> lines = crlfLines(TestSupport::readFile(path));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[3],
            "\t<InputDescription>Corresponding to Look File /looks/R&amp;D &lt;night&gt; "
            "&quot;A&quot;.kvl </InputDescription>");
  EXPECT_EQ(lines[8], "\t\t\t\t<Slope> 1.5 0.523457 2 </Slope>");
  EXPECT_EQ(lines[9], "\t\t\t\t<Offset> 1e-05 -0.25 0.1 </Offset>");
  EXPECT_EQ(lines[10], "\t\t\t\t<Power> 0.8 1.25 1.75 </Power>");
  EXPECT_EQ(lines[13], "\t\t\t\t<Saturation> 0.75 </Saturation>");
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", path}), 0);

  std::istringstream read(readCdlWithOpenColorIO(path));
  std::vector<double> values;
  for (double v; read >> v;) values.push_back(v);
  const std::vector<double> expected = {1.5, 0.523457, 2, 0.00001, -0.25, 0.1, 0.8, 1.25, 1.75, 0.75};
  ASSERT_EQ(values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
}

// A failed export names the path and the system's reason and leaves no part
// of itself; an earlier export of that name stays byte for byte.
TEST(LookModelExport, CdlWriteFailuresNameThePathAndKeepTheEarlierFile) {
  TestSupport::TemporaryFolder folder;
  LookModel model;
  const std::string missingFolder = folder.file("absent/look.cdl");
  EXPECT_EQ(thrownMessage([&] { model.exportCdlXml(missingFolder, ""); }),
            "Writing the data to the following file failed: " + missingFolder + "\n  - Cannot create \"" +
                missingFolder + "\": No such file or directory");

  const std::string full = folder.file("full-disk.cdl");
  model.exportCdlXml(full, "earlier.kvl");
  const std::string earlier = TestSupport::readFile(full);
  model.setSaturation(0.5);
  std::string message;
  {
    TestSupport::FileSizeLimit limit(100);
    message = thrownMessage([&] { model.exportCdlXml(full, "look.kvl"); });
  }
  EXPECT_EQ(message, "Writing the data to the following file failed: " + full + "\n  - Cannot write \"" + full +
                         "\": File too large");
  EXPECT_EQ(TestSupport::readFile(full), earlier);
  EXPECT_EQ(folder.entries(), std::set<std::string>{"full-disk.cdl"});
}

TEST(LookModelExport, GridSizesOutsideThreeToSixtyFiveAreRefusedByTheCore) {
  LookModel model;
  std::vector<double> values = lattice(66);
  for (int index : {0, 1}) {  // unconverted, converted
    for (int n : {2, 66}) {
      EXPECT_EQ(thrownMessage([&] { model.exportLut3d(values.data(), n, true, index); }),
                "Error exporting 3d LUT. The Camera Image Core error code is 3")
          << n << " " << index;
    }
  }
  for (int index : {-1, 8}) {
    EXPECT_EQ(thrownMessage([&] { model.exportLut3d(values.data(), 3, true, index); }),
              "Error exporting 3d LUT. Unknown colour space index " + std::to_string(index));
  }
}

// Rec. 709 to Rec. 2020: the unconverted lattice decoded with the target's
// power law, moved by the primaries' matrix (no white change: both D65),
// clamped and encoded again with the same curve.
TEST(LookModelExport, ConversionChangesOnlyTheGamutWithTheTargetsCurve) {
  LookModel model;
  model.setSlope({1.2, 1.0, 0.8});
  model.setSaturation(1.3);
  const int n = 9;
  std::vector<double> direct = lattice(n);
  model.exportLut3d(direct.data(), n, true, 0);
  std::vector<double> converted = lattice(n);
  model.exportLut3d(converted.data(), n, true, 1);

  // ITU-R BT.2087, linear Rec. 709 RGB to linear Rec. 2020 RGB.
  const double m[9] = {0.627403895934699, 0.329283038377884, 0.043313065687417,
                       0.069097289358232, 0.919540395075459, 0.011362315566309,
                       0.016391438875150, 0.088013307877226, 0.895595253247624};
  const double gamma = static_cast<double>(2.4f);
  double worst = 0;
  for (size_t p = 0; p < direct.size() / 3; ++p) {
    double linear[3];
    for (int c = 0; c < 3; ++c) {
      linear[c] = std::pow(std::clamp(direct[3 * p + c], 0.0, 1.0), gamma);
    }
    for (int c = 0; c < 3; ++c) {
      const double mixed = std::clamp(m[3 * c] * linear[0] + m[3 * c + 1] * linear[1] + m[3 * c + 2] * linear[2], 0.0, 1.0);
      const double expected = std::pow(mixed, 1 / gamma);
      worst = std::max(worst, std::abs(converted[3 * p + c] - expected));
    }
  }
  EXPECT_LT(worst, 2e-4);
  EXPECT_NE(converted, direct);
}


// The viewer stretches the picture by the video normalisation (about 4 %
// at exposure index 100); a LUT of the look must carry it too.
TEST(LookModelExport, ExportedLutCarriesTheVideoNormalisationOfTheViewer) {
  LookModel model;
  model.setExposureIndex(100);
  double gain[3], offset[3];
  model.getNormalization(gain, offset);
  ASSERT_GT(gain[1], 1.03);
  const Pixels pixels = footageColours();
  const Difference d = difference(throughExportedCube(model, 33, pixels), renderedLook(model, pixels));
  EXPECT_LT(d.mean, 0.5);
  EXPECT_LE(d.largest, 2.0);
}

// A CDL that is not neutral moves the grey axis of the video look off the
// lattice diagonal; the lattice is the look as the viewer renders it, so at
// its own points the LUT gives the viewer's picture, and between them it
// comes closer with a finer lattice.
TEST(LookModelExport, VideoLookWithCdlGivesTheViewersPicture) {
  LookModel model;
  // No normalisation at this exposure index: the chain alone is compared.
  model.setExposureIndex(1600);
  gradeWithVideoLook(model);
  const Pixels points = latticePoints(17);
  const Difference atPoints = difference(throughExportedCube(model, 17, points), renderedLook(model, points));
  // The preview's 16-bit CDL curves and 13-bit matrix move a point by up to
  // a code, which the steep shadows of the tone map make a few dozen.
  EXPECT_LT(atPoints.mean, 2.0);
  EXPECT_LE(atPoints.largest, 32.0);
  const Pixels pixels = footageColours();
  const Difference between = difference(throughExportedCube(model, 65, pixels), renderedLook(model, pixels));
  EXPECT_LT(between.mean, 90.0) << between.largest;
}

// The integer meshes label their nodes on a 10-bit scale that only comes
// close to the lattice's grid (33 points: 0, 32 … 992, 1023), and every
// reader, OpenColorIO and our own user LUT reader alike, places the nodes
// evenly: each node holds the look at its grid point, within the files'
// 12-bit codes. Nodes that hold the look at their labels are hundreds of
// codes off for a graded look.
TEST(LookModelExport, IntegerMeshesHoldTheLookAtTheGridPointsAsTheirReadersPlaceThem) {
  LookModel model;
  model.setSlope({1.18, 0.97, 0.86});
  model.setOffset({-0.021, 0.004, 0.032});
  model.setPower({0.92, 1.04, 1.11});
  model.setSaturation(1.25);
  std::map<int, std::vector<double>> lattices;
  for (const LMR::ExportLutDialog::Format& format : LMR::ExportLutDialog::formats()) {
    if (!isIntegerMesh(format)) continue;
    for (int n : format.meshSizes) {
      if (lattices.count(n) != 0) continue;
      lattices[n] = lattice(n);
      model.exportLut3d(lattices[n].data(), n, true, model.getTargetColorSpaceIndex());
    }
  }
  // Half a 12-bit code; OpenColorIO's single precision adds a little.
  constexpr double kTwelveBitRounding = 0.5 * 65535 / 4095;
  TestSupport::TemporaryFolder folder;
  const auto read = meshExportsThroughOcio(lattices, folder);
  ASSERT_FALSE(read.empty());
  for (const auto& [job, values] : read) {
    SCOPED_TRACE(job);
    const std::vector<double>& expected = lattices.at(std::stoi(job.substr(job.rfind('-') + 1)));
    ASSERT_EQ(values.size(), expected.size());
    double worst = 0;
    for (size_t i = 0; i < values.size(); ++i)
      worst = std::max(worst, std::abs(values[i] - std::clamp(expected[i], 0.0, 1.0)) * 65535);
    EXPECT_LE(worst, kTwelveBitRounding + 0.01);
  }

  // The 33-point file loaded back as the user LUT: 16-bit codes truncated
  // from the 12-bit ones.
  std::filesystem::copy_file(folder.file("autodesk3d-33.3dl"), folder.file("graded.lut"));
  LookModel reloaded;
  ASSERT_FALSE(reloaded.loadLutFile(folder.file("graded.lut")).isError);
  const LookModel::Lut3d& table = reloaded.getLut3d();
  const std::vector<double>& expected = lattices.at(33);
  double worst = 0;
  for (size_t point = 0; point < expected.size() / 3; ++point) {
    const RgbTriple<int>& node = table.m_data[point];
    const int codes[3] = {node.r, node.g, node.b};
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(codes[c] - std::clamp(expected[3 * point + c], 0.0, 1.0) * 65535));
  }
  EXPECT_LE(worst, kTwelveBitRounding + 1);
}

}  // namespace

}  // namespace LookModelExportTests
