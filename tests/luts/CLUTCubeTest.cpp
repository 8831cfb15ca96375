/*
 * Feeds .cube texts and files to the lattice reader and checks the points, messages and codes that
 * come back. indexLines makes values that name their own position. Read with a maximum of 32 they
 * become whole indices, which expectIndexLattice looks for in m_rows, so a misplaced point shows
 * itself. Refusals pass through refusedMessage, which keeps a warning from counting as one. A
 * lattice has to be resized to 33 before a read, as the reader refuses another size instead of
 * changing it. The closing tests compare lattices with what OpenColorIO reads from the same baked
 * file, .cube and Lustre alike.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "LutTestSupport.h"
#include "luts/CLUT.h"
#include "luts/LutFileLimits.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace LutTestSupport;
using namespace TestSupport;

namespace {

using IntLattice = CLUT<RgbTriple<int>>;
// 35937 points, one value line each; the 1089 in indexLines is 33 * 33, the lines between two
// steps of blue.
constexpr int kPoints = 33 * 33 * 33;

// Value lines whose point is recognisable: line n holds the red, green and
// blue indices the reader must place it at, divided by 32.
std::string indexLines(int count) {
  std::string text;
  char line[64];
  for (int n = 0; n < count; ++n) {
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", (n % 33) / 32.0, (n / 33 % 33) / 32.0, (n / 1089) / 32.0);
    text += line;
  }
  return text;
}

// The default maximum of 32 undoes the division in indexLines, so an index arrives as an exact int
// and no rounding enters the comparison.
ErrorValue readCubeText(IntLattice& lattice, const std::string& text, int maxValue = 32) {
  std::istringstream in(text);
  return lattice.read_cube(in, maxValue);
}

// The message of a refusal; anything else comes back as a text no refusal has.
std::string refusedMessage(IntLattice& lattice, const std::string& text) {
  // A clipping warning also sets isError, so the code decides what counts as a refusal. Another
  // code is put in front of the message, which makes an exact comparison with a refusal text fail
  // and shows the code in the output.
  const ErrorValue result = readCubeText(lattice, text);
  if (!result.isError) return "(nothing refused)";
  if (result.code != IntLattice::kCubeRefused) return "(code " + std::to_string(result.code) + ") " + result.message;
  return result.message;
}

// In memory blue runs fastest and red slowest, the reverse of the file: the second value line (red
// index 1) belongs at m_rows[33][0], not at m_rows[0][1].
void expectIndexLattice(const IntLattice& lattice) {
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j)
      for (int k = 0; k < 33; ++k) {
        const RgbTriple<int>& p = lattice.m_rows[i * 33 + j][k];
        // A fatal assertion leaves this helper at the first wrong point instead of printing up to
        // 35937 failures. It ends only the helper, so the calling test goes on.
        ASSERT_TRUE(p.r == i && p.g == j && p.b == k) << i << " " << j << " " << k;
      }
}

}  // namespace

TEST(CLUTCube, PlacesRedIndexFastestAndSkipsKeywordLines) {
  IntLattice lattice;
  lattice.resize(33);
  // The numbers ahead of the size line must not count as a point; they would shift the whole
  // lattice by one and make 35938 value lines. A keyword line, a blank line and a comment after
  // the last value are passed over too.
  const std::string text =
      "# comment\n0.1 0.2 0.3\nTITLE \"x\"\nLUT_3D_SIZE 33\nDOMAIN_MIN 0 0 0\n"
      "DOMAIN_MAX 1 1 1\n\n" +
      indexLines(kPoints) + "# end\n";
  ErrorValue result = readCubeText(lattice, text);
  EXPECT_FALSE(result.isError) << result.message;
  expectIndexLattice(lattice);
}

TEST(CLUTCube, AcceptsCarriageReturnLineEnds) {
  std::string text;
  // The joined string is a temporary that the range-for keeps alive for the whole loop. Each line
  // feed gets a carriage return before it, on keyword and value lines alike.
  for (char c : "TITLE \"crlf\"\nLUT_3D_SIZE 33\n" + indexLines(kPoints)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  IntLattice lattice;
  lattice.resize(33);
  EXPECT_FALSE(readCubeText(lattice, text).isError);
  expectIndexLattice(lattice);
}

// The size line as OpenColorIO reads it too: blanks or tabs between and after.
TEST(CLUTCube, SizeLinesWithMoreWhiteSpaceAndAUnitDomainAreRead) {
  for (const char* header : {"LUT_3D_SIZE 33 \n", "LUT_3D_SIZE\t33\t \r\n", "LUT_3D_SIZE  33\n",
                             "DOMAIN_MIN 0.0 0.0 0.0\nLUT_3D_SIZE 33\nLUT_3D_INPUT_RANGE 0.0 1.0\n"}) {
    SCOPED_TRACE(header);
    IntLattice lattice;
    lattice.resize(33);
    const ErrorValue result = readCubeText(lattice, header + indexLines(kPoints));
    EXPECT_FALSE(result.isError) << result.message;
    expectIndexLattice(lattice);
  }
}

// Each refusal opens with its first words, then says what it found (the
// line or the size) and what the reader takes.
TEST(CLUTCube, RefusalsNameWhatWasFoundAndWhatIsTaken) {
  const std::string body = indexLines(kPoints);
  const std::string sizeFirst = "LUT has to be 33^3!\n  - ";
  const std::string readFirst = "An error occured while reading the cube lut!\n  - ";
  std::string shaper = "LUT_1D_SIZE 4\n";
  for (int i = 0; i < 4; ++i) shaper += "0.25 0.25 0.25\n";
  std::string commas = "LUT_3D_SIZE 33\n";
  for (int i = 0; i < kPoints; ++i) commas += "0,5 0,25 1,0\n";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"TITLE \"x\"\nLUT_3D_SIZE 17\n" + body,
       sizeFirst + "line 2 \"LUT_3D_SIZE 17\": 17 points per axis, where only 33 are taken"},
      {"LUT_3D_SIZE 33 34\n" + body,
       sizeFirst + "line 1 \"LUT_3D_SIZE 33 34\": no size, where 33 points per axis are taken"},
      {body, sizeFirst + "no line \"LUT_3D_SIZE 33\": only a 3D LUT of 33 points per axis is taken"},
      {"", sizeFirst + "no line \"LUT_3D_SIZE 33\": only a 3D LUT of 33 points per axis is taken"},
      {"# 1D\n" + shaper,
       sizeFirst + "line 2 \"LUT_1D_SIZE 4\": a 1D LUT, where only a 3D LUT of 33 points per axis is taken"},
      {shaper + "LUT_3D_SIZE 33\n" + body,
       readFirst + "line 1 \"LUT_1D_SIZE 4\": a 1D shaper before the 3D LUT, where only a 3D LUT alone is taken"},
      {"LUT_3D_SIZE 33\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\r\n" + body,
       readFirst + "line 3 \"DOMAIN_MAX 2 2 2\": only a domain from 0 to 1 is taken"},
      {"DOMAIN_MIN 0 -0.5 0\nLUT_3D_SIZE 33\n" + body,
       readFirst + "line 1 \"DOMAIN_MIN 0 -0.5 0\": only a domain from 0 to 1 is taken"},
      {"LUT_3D_SIZE 33\nDOMAIN_MAX 1,0 1,0 1,0\n" + body,
       readFirst + "line 2 \"DOMAIN_MAX 1,0 1,0 1,0\": only a domain from 0 to 1 is taken"},
      {"LUT_3D_SIZE 33\nLUT_3D_INPUT_RANGE 0.0 4.0\n" + body,
       readFirst + "line 2 \"LUT_3D_INPUT_RANGE 0.0 4.0\": only an input range from 0 to 1 is taken"},
      {commas, readFirst + "line 2 \"0,5 0,25 1,0\" is not three numbers: a value line holds red, green and blue "
                           "with decimal points"},
      {"LUT_3D_SIZE 33\n0 0 0,5\n" + body, readFirst + "line 2 \"0 0 0,5\" is not three numbers: a value line "
                                                       "holds red, green and blue with decimal points"},
      {"LUT_3D_SIZE 33\n" + std::string(60, '7') + "e999 0 0\n",
       readFirst + "line 2 \"" + std::string(40, '7') +
           "...\" is not three numbers: a value line holds red, green "
           "and blue with decimal points"},
  };
  for (const Case& c : cases) {
    // Only the start of the text goes into the trace, since the text may hold 35937 value lines.
    SCOPED_TRACE(c.text.substr(0, 60));
    IntLattice lattice;
    lattice.resize(33);
    EXPECT_EQ(refusedMessage(lattice, c.text), c.message);
  }
}

TEST(CLUTCube, ARefusalBeforeTheValuesLeavesTheLatticeAlone) {
  for (const std::string& header :
       {std::string("LUT_3D_SIZE 17\n"), std::string("DOMAIN_MAX 2 2 2\nLUT_3D_SIZE 33\n")}) {
    IntLattice lattice;
    lattice.resize(33);
    // A value of 7 in each component is the mark to look for afterwards. The second header puts
    // the bad domain before a valid size, so the order of the keyword lines makes no difference to
    // the outcome.
    lattice.fill({7, 7, 7});
    EXPECT_TRUE(readCubeText(lattice, header + indexLines(kPoints)).isError);
    EXPECT_EQ(lattice.m_rows[0][0].r, 7) << header;
  }
}

TEST(CLUTCube, WrongLineCountIsRefusedWithoutWritingPastTheLattice) {
  // One line short, one too many and none at all. The surplus line also carries blue 33/32, yet
  // the result has to be the refusal for the count and not the clipping warning.
  for (int count : {kPoints - 1, kPoints + 1, 0}) {
    IntLattice lattice;
    lattice.resize(33);
    EXPECT_EQ(refusedMessage(lattice, "LUT_3D_SIZE\t33\n" + indexLines(count)),
              "An error occured while reading the cube lut!\n  - value lines: " + std::to_string(count) +
                  ", where a 3D LUT of 33 points per axis has 35937")
        << count;
  }
}

TEST(CLUTCube, RefusesALatticeOfAnotherSize) {
  IntLattice lattice;
  lattice.resize(17);
  EXPECT_EQ(refusedMessage(lattice, "LUT_3D_SIZE 33\n" + indexLines(kPoints)), "Error in read_cube Resize CLUT to 33!");
  // The reader leaves the size at 17; resizing is up to the caller.
  EXPECT_EQ(lattice.m_size, 17);
}

TEST(CLUTCube, RoundsHalfUpAndReportsClippingBesideACompleteLattice) {
  IntLattice lattice;
  lattice.resize(33);
  std::string text = "LUT_3D_SIZE 33\n0.5 0.25 1.0 word\n1.2 -0.01 +0.5e0\n";
  // Starts at 2 because the text already holds two value lines; a wrong count would be refused and
  // hide the clipping warning.
  for (int n = 2; n < kPoints; ++n) text += "0 0 0\n";
  ErrorValue result = readCubeText(lattice, text, 65535);
  EXPECT_TRUE(result.isError);
  EXPECT_EQ(result.message, "The cube luts have to be on a scale from 0 to 1 and have been clipped to valid range!");
  EXPECT_EQ(result.code, IntLattice::kCubeValuesClipped) << "a warning, told apart from a refusal";
  const RgbTriple<int>& first = lattice.m_rows[0][0];
  EXPECT_EQ(first.r, 32768);
  EXPECT_EQ(first.g, 16384);
  EXPECT_EQ(first.b, 65535);
  // The second value line is red index 1, hence row 1 * 33.
  const RgbTriple<int>& second = lattice.m_rows[1 * 33][0];
  EXPECT_EQ(second.r, 65535);
  EXPECT_EQ(second.g, 0);
  EXPECT_EQ(second.b, 32768);
}

TEST(CLUTCube, MissingFileIsReported) {
  IntLattice lattice;
  // The lattice has not been resized to 33 here, and the failed open is still what gets reported.
  ErrorValue result = lattice.readCubeFile("/nonexistent/x.cube", 65535);
  EXPECT_EQ(result.message, "Could not open file \"/nonexistent/x.cube\".");
}

// A refused file is named between the refusal's first words and its reason.
TEST(CLUTCube, ARefusedFileIsNamed) {
  TemporaryFolder dir;
  const std::string path = dir.file("domain.cube");
  writeFile(path, "LUT_3D_SIZE 33\nDOMAIN_MAX 2 2 2\n" + indexLines(kPoints));
  IntLattice lattice;
  lattice.resize(33);
  const ErrorValue result = lattice.readCubeFile(path, 65535);
  EXPECT_EQ(result.code, IntLattice::kCubeRefused);
  EXPECT_EQ(result.message, "An error occured while reading the cube lut!\n  - Could not read \"" + path +
                                "\".\n  - line 2 \"DOMAIN_MAX 2 2 2\": only a domain from 0 to 1 is taken");
}

// The largest .cube file the format holds (every lattice line and the margin
// of other lines at the longest line) still reads; a byte more, or a file of
// gigabytes, is refused by its size before a byte of it is read.
TEST(CLUTCube, AFileLargerThanTheFormatHoldsIsRefusedUnread) {
  TemporaryFolder dir;
  const int64_t longest = LutFileLimits::kLongestLine;
  // Fills a line with blanks so that it takes exactly kLongestLine bytes including its line feed.
  // The line must be shorter than that, because the unsigned pad count would otherwise wrap.
  auto padded = [&](std::string line) { return line.append(longest - 1 - line.size(), ' ') + "\n"; };
  std::string text = "LUT_3D_SIZE 33\n";
  // Starts at 1 because the size line already uses up one of the kOtherLines.
  for (int64_t other = 1; other < LutFileLimits::kOtherLines; ++other) text += padded("# comment");
  const std::string lines = indexLines(kPoints);
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find('\n', at);
    text += padded(lines.substr(at, end - at));
    at = end + 1;
  }
  // The size line's unused length as one more comment.
  text += std::string(LutFileLimits::kLargestCubeFile - static_cast<int64_t>(text.size()) - 1, '#') + "\n";
  ASSERT_EQ(static_cast<int64_t>(text.size()), LutFileLimits::kLargestCubeFile);
  const std::string largest = dir.file("largest.cube");
  writeFile(largest, text);
  IntLattice lattice;
  lattice.resize(33);
  ErrorValue result = lattice.readCubeFile(largest, 32);
  ASSERT_FALSE(result.isError) << result.message;
  expectIndexLattice(lattice);

  const std::string over = dir.file("over.cube");
  writeFile(over, text + " ");
  result = lattice.readCubeFile(over, 32);
  EXPECT_EQ(result.message, "File \"" + over + "\" is too large: " + std::to_string(text.size() + 1) +
                                " bytes, where a .cube file holds at most " + std::to_string(text.size()) + ".");

  // 1.2 GB, sparse: nothing of it is ever written to the disk.
  const std::string huge = dir.file("huge.cube");
  writeFile(huge, "LUT_3D_SIZE 33\n");
  std::filesystem::resize_file(huge, 1200000000);
  result = lattice.readCubeFile(huge, 32);
  // rfind with position 0 tests only for a prefix, so the stated limit is left out of the
  // comparison.
  EXPECT_EQ(result.message.rfind("File \"" + huge + "\" is too large: 1200000000 bytes", 0), 0u) << result.message;
}

// A .cube file baked by OpenColorIO gives the lattice OpenColorIO itself reads from it.
template <typename Lattice, typename Read>
void expectSameAsOpenColorIO(const std::string& format, const std::string& name, int maxValue, Read read) {
  TemporaryFolder dir;
  const std::string lut = dir.file(name);
  // Each channel gets its own slope, offset and power, so swapped channels or axes would show.
  // Inputs from 0 to 1 stay in that range (red reaches at most 0.8 + 0.02 = 0.82 before the
  // power), so no clipping warning is due.
  ASSERT_EQ(runProgram({"ociobakelut", "--slope", "0.8", "0.9", "0.95", "--offset", "0.02", "0.01", "0", "--power",
                        "1.2", "1.0", "0.8", "--format", format, "--cubesize", "33", lut}),
            0);
  ASSERT_EQ(runProgram({pythonInterpreter(), dataPath("ocio_lattice.py"), lut, "33", dir.file("expected.txt")}), 0);
  const std::vector<double> expected = readNumbers(dir.file("expected.txt"));
  ASSERT_EQ(expected.size(), 3u * kPoints);

  Lattice lattice;
  lattice.resize(33);
  ErrorValue result = read(lattice, lut, maxValue);
  ASSERT_FALSE(result.isError) << result.message;
  for (int point = 0; point < kPoints; ++point) {
    // expected.txt has to list the points in the order of m_data, blue fastest, with three numbers
    // from 0 to 1 for each. The tolerance of 1.0 is one step of maxValue, which leaves room for
    // the text's decimals and for a reader that truncates.
    const auto& value = lattice.m_data[point];
    ASSERT_NEAR(value.r, expected[3 * point] * maxValue, 1.0) << point;
    ASSERT_NEAR(value.g, expected[3 * point + 1] * maxValue, 1.0) << point;
    ASSERT_NEAR(value.b, expected[3 * point + 2] * maxValue, 1.0) << point;
  }
}

constexpr auto kReadCube = [](auto& lattice, const std::string& path, auto maxValue) {
  return lattice.readCubeFile(path, maxValue);
};
// Leaves the third argument of readLustreFile, the largest mesh size taken, to its default.
constexpr auto kReadLustre = [](auto& lattice, const std::string& path, auto maxValue) {
  return lattice.readLustreFile(path, maxValue);
};

TEST(CLUTCube, ReadsOpenColorIOCubeFiles) {
  expectSameAsOpenColorIO<IntLattice>("iridas_cube", "baked.cube", 65535, kReadCube);
  using ShortLattice = CLUT<RgbTriple<unsigned short>>;
  // 65535 is also the largest unsigned short, so a result one step too high would wrap to 0 and
  // fail the comparison.
  expectSameAsOpenColorIO<ShortLattice>("iridas_cube", "baked.cube", 65535, kReadCube);
}

TEST(CLUTLustre, ReadsOpenColorIOLustreFiles) {
  expectSameAsOpenColorIO<IntLattice>("lustre", "baked.3dl", 65535, kReadLustre);
  using DoubleLattice = CLUT<RgbTriple<double>>;
  expectSameAsOpenColorIO<DoubleLattice>("lustre", "baked.3dl", 4095, kReadLustre);
}
