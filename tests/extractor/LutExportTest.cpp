// The 3D LUT export through OpenColorIO: file names, every offered format
// against OpenColorIO's own ociobakelut on the same lattice file, read-back
// by Python parsers and PyOpenColorIO, the colour-space conversion against
// numpy, refused settings and the temporary lattice file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/cores/cicRenderedLook.h"
#include "extractor/CanonicalLutBaker.h"
#include "extractor/LookExports.h"
#include "extractor/LutFormatTables.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using CameraImageCore::NoCamImageCore;

namespace {

// The temporary lattice goes where TMPDIR says while the guard lives.
class TmpDirGuard {
 public:
  explicit TmpDirGuard(const std::string& folder) {
    const char* old = std::getenv("TMPDIR");
    // The old value is copied before the variable is set, since setenv may invalidate the pointer
    // from getenv. The flag is needed because a variable set to an empty string differs from one
    // that was not set.
    if (old != nullptr) previous = old, hadOne = true;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  // Puts back what the constructor found. Guards can therefore be nested, as in the test with the
  // missing temporary folder, as long as they end in reverse order.
  ~TmpDirGuard() {
    if (hadOne)
      ::setenv("TMPDIR", previous.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::string previous;
  bool hadOne = false;
};

// Sets a look that differs from the defaults in slope, offset, power and saturation; channels not
// listed keep their default. It runs from SetUp(), so a failed assertion here keeps the test body
// from running.
void applyLutLook(NoCamImageCore& core) {
  for (const auto& [id, value] : {std::pair{3011, 1.2}, {3012, 0.95}, {3013, 1.05}, {3001, 0.02}, {3021, 0.9},
                                  {3040, 1.3}})
    ASSERT_EQ(core.setParameter(id, value), 0) << id;
}

// Runs a Python script with arguments and returns its output.
std::string python(const std::string& script, std::vector<std::string> arguments) {
  std::string out;
  // Interpreter, option and script go in front, so the first caller argument is sys.argv[1] in the
  // script.
  arguments.insert(arguments.begin(), {TestSupport::pythonInterpreter(), "-c", script});
  EXPECT_EQ(TestSupport::runProgram(arguments, &out), 0) << out;
  return out;
}

// Raw doubles in the machine's byte order, without a header: numpy on the same machine reads them
// as float64, and the script has to know the shape.
void writeDoubles(const std::string& path, const std::vector<double>& values) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 8));
}

// Output and temporary files get separate folders, so that leftovers of either kind can be checked
// alone. The guard is declared after the scratch folder: it needs the path, and it is destroyed
// first, which restores TMPDIR before the folder is removed.
struct LutExport : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-lutexport"};
  TestSupport::TemporaryFolder scratch{"lumora-luttmp"};
  TmpDirGuard tmpdir{scratch.path()};
  MetaDataExtractor extractor;
  ExtractorTest::Messages messages{extractor};
  NoCamImageCore core{1, 3};
  std::string prefix = folder.file("A001");

  void SetUp() override { applyLutLook(core); }

  // Starts from a copy of the format's table row, which supplies format name and extension. An
  // unknown display name throws from at().
  LutExportSettings settings(const std::string& display, int n, int colorSpaceId = 0) {
    LutExportSettings s = lutFormatTable().at(display);
    s.lutSize = n;
    s.colorSpaceId = colorSpaceId;
    return s;
  }

  // The look as the viewer renders it, which the export bakes.
  std::vector<double> lattice(int n, bool includeCdl = false) {
    // Converting n first makes the whole product size_t. For n = 17 it is 4913 points and 14739
    // values.
    std::vector<double> values(static_cast<size_t>(n) * n * n * 3);
    CameraImageCore::RenderedLook(core).sample(n, values.data(), includeCdl, *core.targetColorSpace());
    return values;
  }

  // The look's own 16-bit table at n points (a divisor of 32 above 1) and the
  // video normalisation after it, in 16-bit codes: the viewer's picture at
  // those points, which coincide with points of its 33-point table.
  std::vector<double> normalisedTable(int n) {
    std::vector<uint16_t> table(static_cast<size_t>(n) * n * n * 3);
    EXPECT_EQ(core.get3DLut16(CameraImageCore::NodeId::kLookLut, n, table.data(), 0, 65535), 0);
    CameraImageCore::GainOffset normalisation;
    EXPECT_EQ(core.getGainOffset(CameraImageCore::NodeId::kNormalisation, &normalisation), 0);
    // With a gain of 1 the comparison could not show whether the normalisation had been applied to
    // the first channel.
    EXPECT_NE(normalisation.gain[0], 1.0);
    std::vector<double> values(table.size());
    // The index modulo 3 picks the channel: value 7 is green of the third point. The offset is
    // relative to full scale and is multiplied by 65535 to match the codes. Nothing is clipped, so
    // results may lie below 0 or above 65535.
    for (size_t i = 0; i < table.size(); ++i)
      values[i] = table[i] * normalisation.gain[i % 3] + 65535 * normalisation.offset[i % 3];
    return values;
  }
};

// A .cube file's size line and its values (red fastest) as a lattice with
// blue fastest.
const char* kCubeReader = R"(
import sys
size, rows = 0, []
for line in open(sys.argv[1]):
    parts = line.split()
    if parts and parts[0] == 'LUT_3D_SIZE': size = int(parts[1])
    elif len(parts) == 3:
        try: rows.append([float(p) for p in parts])
        except ValueError: pass
assert len(rows) == size ** 3, (len(rows), size)
print(size)
for r in range(size):
    for g in range(size):
        for b in range(size):
            print(*rows[(b * size + g) * size + r])
)";

// Reads the size line into first and then numbers until the end or the first text that is not one.
std::vector<double> numbersAfterFirst(const std::string& text, int& first) {
  std::istringstream in(text);
  in >> first;
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

}  // namespace

TEST_F(LutExport, DefaultIsAnIridasCubeOfTheLook) {
  // No settings are passed, so size 33, REC-709 and no CDL in the file name are the extractor's
  // defaults.
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "Day.kvl", &core);
  const std::string path = prefix + "_Day_iridas_cube-33-REC-709-false.cube";
  EXPECT_EQ(messages.at(1), std::vector<std::string>{"KLF2 - LUT Export: Apply Look Target Color Space from Clip\n"});
  EXPECT_EQ(messages.at(2), (std::vector<std::string>{"KLF2 - LUT Export Format: Iridas|iridas_cube|cube|33|REC-709|false\n",
                                                      "LUT export succeeded: wrote " + path}));
  int size = 0;
  const std::vector<double> read = numbersAfterFirst(python(kCubeReader, {path}), size);
  ASSERT_EQ(size, 33);
  // The expected values come from the look's own 16-bit table and not from lattice(), which gives
  // a second route to the same picture.
  const std::vector<double> expected = normalisedTable(33);
  ASSERT_EQ(read.size(), expected.size());
  // ASSERT stops at the first mismatch; the table has 35937 points, and a wrong one would
  // otherwise print up to 107811 failures. Rounding to six decimals accounts for 5e-7 of the
  // tolerance.
  for (size_t i = 0; i < read.size(); ++i) ASSERT_NEAR(read[i], expected[i] / 65535, 2e-6) << i;
  // The lattice file handed to OpenColorIO must be gone once the export has succeeded.
  EXPECT_TRUE(scratch.entries().empty());
}

TEST_F(LutExport, CdlChoiceSamplesTheLookWithItsCdl) {
  LutExportSettings s = settings("Iridas", 17);
  s.includeCdl = true;
  extractor.setLutSettings(s);
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "Day", &core);
  const std::string path = prefix + "_Day_iridas_cube-17-REC-709-true.cube";
  int size = 0;
  const std::vector<double> read = numbersAfterFirst(python(kCubeReader, {path}), size);
  const std::vector<double> withCdl = lattice(17, true), without = lattice(17);
  ASSERT_EQ(read.size(), withCdl.size());
  double differs = 0;
  for (size_t i = 0; i < read.size(); ++i) {
    ASSERT_NEAR(read[i], withCdl[i], 2e-6) << i;
    // Keeps the largest difference the CDL makes at a lattice value. If it were tiny, the
    // comparison with the CDL samples would also pass for an export that ignored the choice.
    differs = std::max(differs, std::fabs(withCdl[i] - without[i]));
  }
  EXPECT_GT(differs, 0.01);
}

// Every offered format: what OpenColorIO's own tool bakes from the same
// lattice file, byte for byte.
TEST_F(LutExport, EveryFormatMatchesOcioBakeLut) {
  const int n = 17;
  CanonicalLutBaker reference;
  const std::vector<double> values = lattice(n);
  // The baker holds a bare pointer to these values, so the vector has to stay alive and unchanged
  // until the text is made.
  reference.lattice = values.data();
  reference.size = n;
  const std::string spi = folder.file("lattice.spi3d");
  TestSupport::writeFile(spi, reference.spiLut3dText());
  // Guards the loop below, which would pass without checking anything if the table were empty.
  ASSERT_GE(lutFormatTable().size(), 6u);
  for (const auto& [display, row] : lutFormatTable()) {
    SCOPED_TRACE(display);
    extractor.setLutSettings(settings(display, n));
    LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "Look", &core);
    // A format name may contain a slash, as in Academy/ASC Common LUT Format, which becomes an
    // underscore in the file name. The bake tool below still gets the original name.
    std::string safeFormat = row.formatName;
    for (char& c : safeFormat)
      if (c == '/') c = '_';
    const std::string path = prefix + "_Look_" + safeFormat + "-17-REC-709-false." + row.extension;
    // One extractor serves the whole loop and its messages add up, so the last one belongs to this
    // format. It is asserted first because the comparison needs the file.
    ASSERT_EQ(messages.at(2).back(), "LUT export succeeded: wrote " + path);
    const std::string theirs = folder.file("theirs." + row.extension);
    ASSERT_EQ(TestSupport::runProgram({"ociobakelut", "--lut", spi, "--format", row.formatName, "--cubesize",
                                       std::to_string(n), theirs}),
              0);
    EXPECT_EQ(TestSupport::readFile(path), TestSupport::readFile(theirs));
  }
}

TEST_F(LutExport, ReadBackStaysWithinTheFormatPrecision) {
  const int n = 17;
  const std::vector<double> values = lattice(n);
  // Written once before the loop, since the look and the size are the same for the formats that
  // follow.
  writeDoubles(folder.file("want.bin"), values);
  for (const auto& [display, row] : lutFormatTable()) {
    SCOPED_TRACE(display);
    extractor.setLutSettings(settings(display, n));
    LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "P", &core);
    // The success message ends in the path, so cutting off its fixed start spares rebuilding the
    // file name.
    const std::string path = messages.at(2).back().substr(std::string("LUT export succeeded: wrote ").size());
    // The script asks for the colours at the 17 lattice points per axis, blue fastest, the order
    // in which lattice() stores them. Both sides are clipped to 0 to 1 and the largest difference
    // is printed.
    const std::string out = python(R"(
import sys, numpy as np, PyOpenColorIO as O
n = int(sys.argv[2])
t = O.FileTransform(src=sys.argv[1], interpolation=O.INTERP_TETRAHEDRAL)
p = O.Config.CreateRaw().getProcessor(t).getDefaultCPUProcessor()
g = np.linspace(0, 1, n)
pts = np.array([[r, gg, b] for r in g for gg in g for b in g], dtype=np.float32)
out = pts.copy().reshape(-1)
p.applyRGB(out)
want = np.fromfile(sys.argv[3], dtype=np.float64)
print(np.abs(np.clip(out, 0, 1) - np.clip(want, 0, 1)).max())
)",
                                   {path, std::to_string(n), folder.file("want.bin")});
    // Integer formats keep 10 or 12 bits; the text formats six decimals. The
    // integer formats also clamp the normalisation's reach past white and
    // below black, which the picture clamps anyway.
    EXPECT_LT(std::stod(out), 1.0 / 1023.0) << path;
  }
}

TEST_F(LutExport, RefusedSettingsWriteNothing) {
  // The sizes cover zero, a negative number, values just outside the accepted range and one whose
  // cube would need far more memory than a machine has, so it must be refused before the table is
  // allocated. The last two cases use the valid size 33, which leaves the colour space id as the
  // reason.
  const struct {
    int n;
    int colorSpaceId;
    const char* message;
  } cases[] = {
      {0, 0, "Error exporting 3d LUT. Camera Image Core error code: 3."},
      {2, 0, "Error exporting 3d LUT. Camera Image Core error code: 3."},
      {66, 0, "Error exporting 3d LUT. Camera Image Core error code: 3."},
      {1 << 20, 0, "Error exporting 3d LUT. Camera Image Core error code: 3."},
      {-33, 0, "Error exporting 3d LUT. Camera Image Core error code: 3."},
      {33, 7, "Error exporting 3d LUT. Unknown target color space id 7."},
      {33, -1, "Error exporting 3d LUT. Unknown target color space id -1."},
  };
  for (const auto& c : cases) {
    // A new extractor per case starts with no messages, so the exact lists can be compared.
    MetaDataExtractor fresh;
    ExtractorTest::Messages reports(fresh);
    fresh.setLutSettings(settings("Iridas", c.n, c.colorSpaceId));
    LookExports(fresh, fresh.getSettings(), fresh.outputFiles()).exportLut3d(prefix, "Day", &core);
    EXPECT_EQ(reports.at(4), std::vector<std::string>{c.message}) << c.n;
    // A successful export leaves two level 2 messages, the format line and the success line; one
    // means that no success was claimed.
    EXPECT_EQ(reports.at(2).size(), 1u);
  }
  EXPECT_TRUE(folder.entries().empty());
  EXPECT_TRUE(scratch.entries().empty());
}

TEST_F(LutExport, FailedBakeIsReportedAndLeavesNoTemporaryFile) {
  // The look is valid here and the output folder is missing, so the failure comes when the LUT
  // file is opened. The temporary lattice must be removed on this path too.
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles())
      .exportLut3d(folder.file("missing/A001"), "Day", &core);
  ASSERT_EQ(messages.at(4).size(), 1u);
  EXPECT_EQ(messages.at(4)[0].rfind("LUT export failed: Could not open LUT file `", 0), 0u) << messages.at(4)[0];
  EXPECT_EQ(messages.at(2).size(), 1u);
  EXPECT_TRUE(scratch.entries().empty());

  LutExportSettings unknown = settings("Iridas", 5);
  // Size and extension stay valid, which leaves the format name as the fault. The error is the
  // second in the list because the extractor still holds the one from above.
  unknown.formatName = "no such format";
  extractor.setLutSettings(unknown);
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "Day", &core);
  ASSERT_EQ(messages.at(4).size(), 2u);
  // Looks for the name within the message and leaves its other wording open.
  EXPECT_NE(messages.at(4)[1].find("no such format"), std::string::npos) << messages.at(4)[1];
  EXPECT_TRUE(scratch.entries().empty());
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(LutExport, TemporaryFolderThatCannotTakeTheLatticeIsReported) {
  // Replaces the fixture's TMPDIR for this test and gives it back at the end of the body, before
  // the fixture's own guard restores the original.
  TmpDirGuard gone(folder.file("not-there"));
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "Day", &core);
  ASSERT_EQ(messages.at(4).size(), 1u);
  // The message must name the new folder, which shows that TMPDIR is looked up at export time. The
  // compared text stops before the part of the name that is filled in from the template.
  EXPECT_EQ(messages.at(4)[0].rfind("LUT export failed: Could not open temporary canonical LUT file from template `" +
                                        folder.file("not-there/lumora-lattice-"),
                                    0),
            0u)
      << messages.at(4)[0];
}

// Rec. 709 look exported for P3-D65: the look's 16-bit values after the
// normalisation, decoded with the 2.4 power, moved from the Rec. 709 to the P3
// primaries (both D65) and encoded again, as numpy computes it.
TEST_F(LutExport, OtherTargetChangesOnlyThePrimaries) {
  // The script below starts from the Rec. 709 primaries, so its expected values hold as long as
  // the look's target is colour space 0.
  ASSERT_EQ(core.targetColorSpace(), core.colorSpace(0));
  // Nine points per axis fall on every fourth of the 33 table points, so no interpolation enters
  // the expected values.
  const int n = 9;
  writeDoubles(folder.file("table.bin"), normalisedTable(n));
  // Colour space id 3 selects P3-D65, as the file name shows; the default 0 keeps the clip's own
  // target.
  extractor.setLutSettings(settings("Iridas", n, 3));
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "Day", &core);
  const std::string path = prefix + "_Day_iridas_cube-9-P3-D65-false.cube";
  ASSERT_EQ(messages.at(2).back(), "LUT export succeeded: wrote " + path);
  // Each set of primaries becomes a matrix to XYZ, scaled so that equal red, green and blue give
  // the white point. Values are clipped before the power because a negative base would give NaN.
  // The file has red fastest, so its array is indexed blue, green, red and is transposed to match
  // the table.
  const std::string out = python(std::string(kCubeReader) + R"(
import numpy as np
def npm(prim, white):
    xyz = lambda x, y: np.array([x / y, 1.0, (1 - x - y) / y])
    m = np.stack([xyz(*p) for p in prim], axis=1)
    s = np.linalg.solve(m, xyz(*white))
    return m * s
d65 = (0.3127, 0.3290)
rec709 = npm([(0.64, 0.33), (0.30, 0.60), (0.15, 0.06)], d65)
p3 = npm([(0.680, 0.320), (0.265, 0.690), (0.150, 0.060)], d65)
m = np.linalg.inv(p3) @ rec709
table = np.clip(np.fromfile(sys.argv[2], dtype=np.float64).reshape(-1, 3) / 65535.0, 0.0, 1.0)
light = np.power(table, 2.4)
moved = np.clip(light @ m.T, 0.0, 1.0)
want = np.power(moved, 1 / 2.4)
rows = []
size = 0
for line in open(sys.argv[1]):
    parts = line.split()
    if parts and parts[0] == 'LUT_3D_SIZE': size = int(parts[1])
    elif len(parts) == 3:
        try: rows.append([float(p) for p in parts])
        except ValueError: pass
got = np.array(rows).reshape(size, size, size, 3).transpose(2, 1, 0, 3).reshape(-1, 3)
print('DIFF', np.abs(got - want).max(), np.abs(want - table).max())
)",
                                 {path, folder.file("table.bin")});
  // The cube reader placed in front prints the lattice first; the marker finds the two numbers
  // after it.
  const auto at = out.find("DIFF");
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream diff(out.substr(at + 4));
  // If the numbers cannot be read, the change ends up as 0 and the last check fails.
  double error = 1, change = 0;
  diff >> error >> change;
  EXPECT_LT(error, 1e-4);
  // The conversion must move some value by more than 0.01, otherwise an export that skipped it
  // could also meet the error limit.
  EXPECT_GT(change, 0.01);
}
