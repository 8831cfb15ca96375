/*
 * Compares the viewer's rendered look with an independent calculation by a Python script. The same
 * grid of pixels is taken from the source and from the rendered output; the source pixels go to
 * the script as JSON along with the look's numbers, and its results come back as plain text in the
 * same order. Problems are reported as test failures while the function still returns what it has,
 * so the caller judges the differences itself.
 */
#include "ViewerLookCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "ClipLookFiles.h"
#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"

namespace AppTest {
namespace {

// A grid of 54 sample points.
constexpr int kColumns = 9, kRows = 6;

// Interleaved 16-bit samples. at() returns a pointer to a pixel's first sample, valid only while
// the frame lives and its samples are unchanged.
struct Frame {
  std::vector<uint16_t> samples;
  int width = 0, height = 0, planes = 0;
  const uint16_t* at(int x, int y) const { return samples.data() + (size_t(y) * width + x) * planes; }
};

Frame readFrame(sefra::Texture& texture) {
  Frame frame;
  frame.width = texture.getWidth();
  frame.height = texture.getHeight();
  frame.samples = readTexture16(texture);
  // The number of planes follows from the sample count: 8294400 samples at 1920 x 1080 make 4. The
  // texture must not be empty, or this divides by zero.
  frame.planes = int(frame.samples.size() / (size_t(frame.width) * frame.height));
  return frame;
}

void writeTriple(std::ostream& json, const double* values) {
  json << "[" << values[0] << ", " << values[1] << ", " << values[2] << "]";
}

}  // namespace

ViewerLookComparison viewerLookAgainstOcio(LMR::MainWindow& window, const ClipLook& look, const std::string& cube) {
  ViewerLookComparison result;
  LMR::Viewer& viewer = *window.getViewer();
  sefra::Texture rendered(window.getGpu());
  viewer.renderWithoutCalibration(rendered);
  const Frame output = readFrame(rendered);
  const Frame source = readFrame(viewer.getTexture());
  // Both frames are read at the same points and three samples at a time, so they must agree in
  // size and planes and have at least three.
  if (output.planes < 3 || output.width != source.width || output.height != source.height ||
      output.planes != source.planes) {
    ADD_FAILURE() << "rendered " << output.width << "x" << output.height << "x" << output.planes << ", source "
                  << source.width << "x" << source.height << "x" << source.planes;
    return result;
  }
  // A gain of 1 and an offset of 0 change nothing; they stand when normalization is off.
  double gain = 1.0, offset = 0.0;
  if (viewer.getVideoNormalization()) {
    CameraImageCore::NoCamImageCore& core = *window.getLookModel()->getCameraImageCore();
    EXPECT_EQ(core.getParameter(CameraImageCore::ParameterId::kNormalisationGain, gain), 0);
    EXPECT_EQ(core.getParameter(CameraImageCore::ParameterId::kNormalisationOffset, offset), 0);
  }
  std::vector<std::pair<int, int>> points;
  // Takes the centre of each grid cell, which keeps clear of the picture's edges: at a width of
  // 1920 the first column is at 106 and the last at 1813.
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      points.emplace_back((2 * column + 1) * source.width / (2 * kColumns), (2 * row + 1) * source.height / (2 * kRows));

  std::ostringstream json;
  // 17 significant digits are enough for a double to survive the way through text unchanged.
  json.precision(17);
  // The cube string is inserted as it is, so it must hold no quotes or backslashes.
  json << R"({"cube": ")" << cube << R"(", "slope": )";
  writeTriple(json, look.slope);
  json << R"(, "offset": )";
  writeTriple(json, look.offset);
  json << R"(, "power": )";
  writeTriple(json, look.power);
  json << R"(, "saturation": )" << look.saturation << R"(, "gain": )" << gain << R"(, "gain_offset": )" << offset
       << R"(, "pixels": [)";
  for (size_t p = 0; p < points.size(); ++p) {
    const uint16_t* pixel = source.at(points[p].first, points[p].second);
    json << (p ? ", " : "") << "[" << pixel[0] << ", " << pixel[1] << ", " << pixel[2] << "]";
  }
  json << "]}";
  TestSupport::TemporaryFolder work("lumora-viewer-look");
  TestSupport::writeFile(work.file("look.json"), json.str());
  std::string text;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     LUMORA_SOURCE_DIR "/tests/app/clip_look_reference.py", work.file("look.json")},
                                    &text),
            0)
      << text;
  std::istringstream lines(text);
  double sum = 0.0;
  // The script's lines carry no positions, so this must walk the points in the order in which they
  // were written. If a triple is missing the loop stops, and result.pixels tells how many were
  // compared.
  for (const auto& [x, y] : points) {
    double expected[3];
    if (!(lines >> expected[0] >> expected[1] >> expected[2])) {
      ADD_FAILURE() << "the reference gave " << result.pixels << " of " << points.size() << " pixels";
      break;
    }
    const uint16_t* shown = output.at(x, y);
    for (int c = 0; c < 3; ++c) {
      // The difference is in 16-bit sample units, the largest over all channels and points.
      result.largestDifference = std::max(result.largestDifference, std::abs(shown[c] - expected[c]));
      sum += shown[c];
    }
    ++result.pixels;
  }
  // With nothing compared the mean keeps its initial value, which avoids a division by zero.
  if (result.pixels) result.meanOutput = sum / (3.0 * result.pixels);
  return result;
}

}  // namespace AppTest
