// Every path a look takes through the program gives the picture the look
// means and the picture the colourist judged in the viewer: the
// look-consistency program renders each look on each path over a small frame
// and the table it prints must hold every row within its bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace LookFidelityTests {

namespace {

// Differences in 16-bit codes. A row takes the first bound whose path and
// look are prefixes of the row's (an empty look: every look); 1 code unless
// a precision the program or a file format fixes allows more, or a known
// fault holds the row up ("held up by").
struct Bound {
  const char* path;
  const char* look;
  double max;
  double p99;
  const char* reason;
};

// Against the look itself, evaluated in double precision.
const Bound kLookBounds[] = {
    // The MXF look block holds the look as its 33-point lattice, which is
    // the look itself only for a user 3D LUT.
    {"MXF look block", "user LUT", 1, 1, "the user 3D LUT's own lattice"},
    {"MXF look block", "", 13310, 1600, "the look's 33-point lattice across the video look's steep edges"},
    // An ASC CDL's saturation weighs luma 0.2126, 0.7152, 0.0722, the core's
    // 0.212639, 0.715169, 0.072192: about a code at 16 bits, which the look
    // multiplies where it is steep.
    {"CDL XML", "CDL+sat", 20, 1.5, "ASC CDL saturation weights"},
    {"CDL XML", "video", 20, 1.5, "ASC CDL saturation weights"},
    {"CDL XML", "", 1, 1, "ASC CDL through OpenColorIO, single precision"},
    // A user 3D LUT is its own lattice: only the viewer's 16-bit textures
    // and the interpolation between the same nodes remain.
    {"viewer GPU", "user LUT", 2, 1, "16-bit look LUT texture in single precision"},
    {".kvl round trip", "user LUT", 2, 1, "the viewer: 16-bit look LUT texture in single precision"},
    {"QuickTime look keys", "user LUT", 2, 1, "the viewer: 16-bit look LUT texture in single precision"},
    {"CPU preview", "user LUT", 2, 1, "16-bit look LUT, 13-bit fixed-point matrix"},
    {"snapshot dpx", "user LUT", 65, 65, "10-bit DPX: the writer shifts 16-bit codes down by 6 bits"},
    {"snapshot jpg", "user LUT", 1200, 700, "8-bit JPEG at quality 100, chroma subsampled"},
    {"LUT 33", "user LUT", 350, 40, "the format's 33-point mesh over CDL, matrix and the user LUT"},
    {"LUT 32", "user LUT", 350, 40, "the format's 32-point mesh over CDL, matrix and the user LUT"},
    {"LUT 17", "user LUT", 580, 95, "the format's 17-point mesh over CDL, matrix and the user LUT"},
    // The video looks: the viewer's look LUT is a 33-point lattice of 16-bit
    // codes, and the look is steep where it crushes a channel of a saturated
    // colour, so the lattice strays far from the look there.
    {"viewer GPU", "", 13300, 1600, "33-point look lattice across the video look's steep edges"},
    {".kvl round trip", "", 13300, 1600, "the viewer's 33-point look lattice"},
    {"QuickTime look keys", "", 13300, 1600, "the viewer's 33-point look lattice"},
    {"CPU preview", "", 13300, 1600, "33-point look lattice across the video look's steep edges"},
    {"snapshot dpx", "", 13310, 1600, "33-point look lattice, 10-bit DPX"},
    {"snapshot jpg", "", 13300, 1700, "33-point look lattice, 8-bit JPEG"},
    // The format's mesh with the CDL and saturation baked in, across the
    // video look's steep edges: further from the look than the viewer's
    // lattice of the look alone.
    {"LUT 33", "", 12000, 2400, "the format's 33-point mesh over CDL, matrix and look lattice"},
    {"LUT 32", "", 8800, 2100, "the format's 32-point mesh over CDL, matrix and look lattice"},
    {"LUT 17", "", 13200, 4100, "the format's 17-point mesh over CDL, matrix and look lattice"},
    {"", "", 1, 1, "the look itself, rounded to 16 bits"},
};

// Against the viewer's picture: its program read back at 16 bits, which the
// snapshots write too.
const Bound kViewerBounds[] = {
    {"snapshot dpx", "", 32, 32, "10-bit DPX: half a 10-bit step"},
    {"snapshot jpg", "", 1150, 620, "8-bit JPEG at quality 100, chroma subsampled"},
    {"LUT 33", "user LUT", 350, 36, "the format's 33-point mesh with the CDL baked in"},
    // Without a CDL the export's mesh is the viewer's own table with the
    // normalisation at its points, read tetrahedrally as the viewer reads it.
    {"LUT 33", "default", 1, 1, "the viewer's own table and normalisation"},
    {"", "user LUT", 1, 1, "the user 3D LUT is the viewer's own lattice"},
    {"CPU preview", "CDL+sat", 25, 13, "13-bit fixed-point saturation matrix"},
    {"CPU preview", "video", 55, 18, "13-bit fixed-point matrices, steepened by the video look"},
    // The look file and the movie's keys are loaded by the window's model and
    // shown by the viewer again: the same program over a look lattice
    // rebuilt from parameters kept as 32-bit floats, which moves a node by
    // about 1e-7 of its value, a code only where the video look is steep;
    // the user 3D LUT comes back as the same 16-bit nodes.
    {".kvl round trip", "user LUT", 1, 1, "the same 16-bit user LUT nodes"},
    {"QuickTime look keys", "user LUT", 1, 1, "the same 16-bit user LUT nodes"},
    {".kvl round trip", "", 8, 1, "32-bit float parameters, steepened by the video look"},
    {"QuickTime look keys", "", 8, 1, "32-bit float parameters, steepened by the video look"},
    // The rest of the look after OpenColorIO's CDL is evaluated in double
    // precision, so this row stands as far from the viewer as its 33-point
    // look lattice does from the look; the row against the look holds the CDL.
    {"CDL XML", "", 13300, 1600, "the viewer's 33-point look lattice"},
    // The clip records the look as its 33-point lattice alone, which reads
    // back as a user 3D LUT: the core then derives the video normalisation
    // from that lattice at black and at the sensor's clip level, where the
    // viewer derives it from the video look the lattice was sampled from.
    // Between lattice points the two differ where the curve bends: about
    // 0.05 % of gain for the HDR curves near black, a few codes otherwise.
    {"MXF look block", "HDR", 35, 33, "normalisation derived from the clip's 33-point lattice"},
    {"MXF look block", "", 13, 5, "normalisation derived from the clip's 33-point lattice"},
    // A format's mesh with the CDL and saturation baked in, against the
    // viewer's 33-point lattice of the look alone after its CDL stage. The
    // export samples the viewer's own chain, so it agrees at its points; in
    // between, one 3D mesh cannot follow the CDL curves, matrix and look
    // lattice that the viewer applies one after another.
    {"LUT 33", "", 5300, 1400, "the format's 33-point mesh between its points"},
    {"LUT 32", "", 4200, 1400, "the format's 32-point mesh between its points"},
    {"LUT 17", "", 13200, 3000, "the format's 17-point mesh between its points"},
    {"", "", 1, 1, "the viewer's own picture at 16 bits"},
};

const Bound& boundOf(std::span<const Bound> bounds, const std::string& path, const std::string& look) {
  for (const Bound& bound : bounds) {
    if (path.rfind(bound.path, 0) == 0 && look.rfind(bound.look, 0) == 0) return bound;
  }
  return bounds.back();
}

// The max and 99th percentile cells from the first, against their bound.
void expectWithin(std::span<const Bound> bounds, const std::vector<std::string>& row, size_t first,
                  const char* against) {
  const Bound& bound = boundOf(bounds, row[1], row[0]);
  const std::string where = row[0] + " / " + row[1] + " against the " + against + " (" + bound.reason + ")";
  EXPECT_LE(std::stod(row[first]), bound.max) << where;
  EXPECT_LE(std::stod(row[first + 1]), bound.p99) << where;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream in(line);
  std::string cell;
  while (std::getline(in, cell, '|')) result.push_back(trimmed(cell));
  return result;
}

// The table the program prints for the frame with the arguments before it.
std::vector<std::vector<std::string>> tableRows(std::vector<std::string> arguments, const std::string& frame) {
  arguments.insert(arguments.begin(), LUMORA_LOOK_FIDELITY);
  arguments.push_back(frame);
  std::string table;
  TestSupport::runProgram(arguments, &table);
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) rows.push_back(cells(line));
  return rows;
}

bool exceeds(std::span<const Bound> bounds, const std::vector<std::string>& row, size_t first) {
  const Bound& bound = boundOf(bounds, row[1], row[0]);
  return std::stod(row[first]) > bound.max || std::stod(row[first + 1]) > bound.p99;
}

// A path broken on purpose and the row that must then fail its bound.
struct Break {
  const char* fault;
  const char* look;
  const char* path;
};

}  // namespace

// Each fault the table stands guard against, made on purpose, must push its
// row over a bound: a bound wide enough to hold the fault guards nothing.
TEST(LookFidelityTest, EachBrokenPathFailsItsRow) {
  TestSupport::TemporaryFolder folder("lumora-fidelity-break");
  const std::string frame = folder.file("frame.dpx");
  ASSERT_EQ(TestSupport::runProgram({LUMORA_LOOK_FIDELITY, "--make-frame", "mixed", "64", "36", frame}), 0);
  const Break breaks[] = {
      // The export keeps the normalisation the viewer dropped.
      {"normalization", "default", "LUT 33 davinci3d"},
      {"cdl-gain", "CDL", "CDL XML (OCIO)"},
      {"cdl-dropped", "video look", "LUT 33 davinci3d"},
      {"lut-labels", "user LUT", "LUT 33 scratch3d"},
  };
  for (const Break& fault : breaks) {
    const auto rows = tableRows({"--break", fault.fault, "--look", fault.look, "--formats-for", fault.look}, frame);
    bool found = false;
    for (const auto& row : rows) {
      if (row.size() < 10 || row[1] != fault.path) continue;
      found = true;
      EXPECT_TRUE(exceeds(kLookBounds, row, 2) || exceeds(kViewerBounds, row, 6))
          << fault.fault << ": " << row[0] << " / " << row[1] << " stays within its bounds";
    }
    EXPECT_TRUE(found) << fault.fault << ": no row " << fault.path;
  }
}

namespace {

// The frames of one run, "kind:WIDTHxHEIGHT" apart by spaces. The default
// run keeps to one small frame that shows both kinds; LUMORA_FIDELITY_FRAMES
// names others for a run by hand, such as "photo:1920x1080 saturated:480x270".
std::vector<std::string> framesToRun() {
  const char* named = std::getenv("LUMORA_FIDELITY_FRAMES");
  std::istringstream words(named ? named : "mixed:64x36");
  std::vector<std::string> frames;
  std::string word;
  while (words >> word) frames.push_back(word);
  return frames;
}

// One frame as the program makes it: kind, width and height from its name.
std::string makeFrame(const TestSupport::TemporaryFolder& folder, const std::string& name) {
  const size_t colon = name.find(':');
  const size_t by = name.find('x', colon);
  const std::string path = folder.file(name.substr(0, colon) + ".dpx");
  const int status = TestSupport::runProgram({LUMORA_LOOK_FIDELITY, "--make-frame", name.substr(0, colon),
                                              name.substr(colon + 1, by - colon - 1), name.substr(by + 1), path});
  return status == 0 ? path : std::string();
}

}  // namespace

// A run of the program over each frame with every look and every path; every LUT format for
// the video look, the export dialog's first format for the others.
TEST(LookFidelityTest, EveryPathOfEveryLookStaysWithinItsBound) {
  TestSupport::TemporaryFolder folder("lumora-fidelity-test");
  for (const std::string& name : framesToRun()) {
    SCOPED_TRACE(name);
    const std::string frame = makeFrame(folder, name);
    ASSERT_FALSE(frame.empty()) << name;
    std::string table;
    const int status = TestSupport::runProgram({LUMORA_LOOK_FIDELITY, "--formats-for", "video look", frame}, &table);
    EXPECT_EQ(status, 0) << table;
    std::istringstream lines(table);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << table;
    int rows = 0;
    while (std::getline(lines, line)) {
      const std::vector<std::string> row = cells(line);
      ASSERT_GE(row.size(), 3u) << line;
      if (row.size() < 10) {
        ADD_FAILURE() << row[0] << " / " << row[1] << ": " << row[2];
        continue;
      }
      // Each comparison gives max, p99, mean and where the largest is.
      expectWithin(kLookBounds, row, 2, "look");
      expectWithin(kViewerBounds, row, 6, "viewer");
      ++rows;
    }
    EXPECT_GT(rows, 0) << table;
  }
}

}  // namespace LookFidelityTests
