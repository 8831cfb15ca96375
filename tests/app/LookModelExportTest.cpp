#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/LookModel.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"

namespace LookModelExportTests {

using LMR::LookModel;
using TestSupport::thrownMessage;

namespace {

namespace Node = CameraImageCore::NodeId;

std::vector<double> lattice(int n) { return std::vector<double>(3 * static_cast<size_t>(n) * n * n, -7.0); }

std::vector<double> coreLattice(LookModel& model, int node, int n) {
  std::vector<double> values = lattice(n);
  EXPECT_EQ(model.getCameraImageCore()->get3DLut(node, n, values.data(), 0), 0);
  return values;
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

// A failed export names the path and leaves no part of itself; an earlier
// export of that name stays byte for byte.
TEST(LookModelExport, CdlWriteFailuresNameThePathAndKeepTheEarlierFile) {
  TestSupport::TemporaryFolder folder;
  LookModel model;
  const std::string missingFolder = folder.file("absent/look.cdl");
  EXPECT_EQ(thrownMessage([&] { model.exportCdlXml(missingFolder, ""); }),
            "Writing the data to the following file failed: " + missingFolder);

  const std::string full = folder.file("full-disk.cdl");
  model.exportCdlXml(full, "earlier.kvl");
  const std::string earlier = TestSupport::readFile(full);
  model.setSaturation(0.5);
  std::string message;
  {
    TestSupport::FileSizeLimit limit(100);
    message = thrownMessage([&] { model.exportCdlXml(full, "look.kvl"); });
  }
  EXPECT_EQ(message, "Writing the data to the following file failed: " + full);
  EXPECT_EQ(TestSupport::readFile(full), earlier);
  EXPECT_EQ(folder.entries(), std::set<std::string>{"full-disk.cdl"});
}

// Same entry as the target: the core's own sampling of the look, with the CDL
// (node 14) or without it (node 10).
TEST(LookModelExport, UnconvertedLatticeIsTheCoresSamplingOfTheChosenNode) {
  LookModel model;
  model.setSlope({1.3, 0.9, 1.1});
  model.setSaturation(1.4);
  model.setGamma(0.6);
  const int n = 17;
  for (bool includeCdl : {true, false}) {
    std::vector<double> exported = lattice(n);
    model.exportLut3d(exported.data(), n, includeCdl, 0);
    EXPECT_EQ(exported, coreLattice(model, includeCdl ? Node::kFullLookLut : Node::kLookLut, n))
        << includeCdl;
  }
  std::vector<double> withCdl = lattice(n), withoutCdl = lattice(n);
  model.exportLut3d(withCdl.data(), n, true, 0);
  model.exportLut3d(withoutCdl.data(), n, false, 0);
  EXPECT_NE(withCdl, withoutCdl);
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

// Rec. 709 to Rec. 2020: the look's 16-bit table decoded with the target's
// power law, moved by the primaries' matrix (no white change: both D65),
// clamped and encoded again with the same curve.
TEST(LookModelExport, ConversionChangesOnlyTheGamutWithTheTargetsCurve) {
  LookModel model;
  model.setSlope({1.2, 1.0, 0.8});
  model.setSaturation(1.3);
  const int n = 9;
  const std::vector<double> direct = coreLattice(model, Node::kFullLookLut, n);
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
      const double code = std::floor(std::clamp(direct[3 * p + c], 0.0, 1.0) * 65535 + 0.5) / 65535;
      linear[c] = std::pow(code, gamma);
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

}  // namespace

}  // namespace LookModelExportTests
