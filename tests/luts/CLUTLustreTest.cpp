/*
 * Checks both directions of the Lustre mesh format: texts and files read into a lattice, and
 * lattices written as a plain or a hardware mesh. Unlike the .cube reader, this one takes size and
 * bit depth from the "Mesh" line and resizes the lattice itself, and the failed reads tested here
 * leave only zeros. A maximum value of 0 turns scaling off in the reader and the plain writer, so
 * many tests pass 0 to compare numbers as they stand in the text. Round trips and a run through
 * OpenColorIO tie the two directions together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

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

// Gives a complete mesh of n * n * n equal lines, because a header is accepted only together with
// all its points. n has to be the size that the header stands for.
std::string meshText(const std::string& header, int n, int value) {
  std::string text = header + "\n";
  const std::string line = std::to_string(value) + " " + std::to_string(value) + " " + std::to_string(value) + "\n";
  for (int point = 0; point < n * n * n; ++point) text += line;
  return text;
}

// Looks at the m_size that the read left behind; an empty lattice counts as all zero.
bool allZero(const IntLattice& lattice) {
  for (int point = 0; point < lattice.m_size * lattice.m_size * lattice.m_size; ++point) {
    const RgbTriple<int>& p = lattice.m_data[point];
    if (p.r != 0 || p.g != 0 || p.b != 0) return false;
  }
  return true;
}

}  // namespace

TEST(CLUTLustre, HeaderFormsGiveSizeAndDepth) {
  struct Case {
    const char* header;
    int size;
    int bits;
  } cases[] = {{"Mesh 5 12", 33, 12},
               {"Mesh N:12 10", 12, 10},
               {"Mesh N:17 16", 17, 16},
               {"Mesh 0 8", 2, 8},
               {"# made by hand\n3DMESH\nMesh\t4 10\r", 17, 10}};
  for (const Case& c : cases) {
    IntLattice lattice;
    ErrorValue result = lattice.readLustreString(meshText(c.header, c.size, 1), 0);
    EXPECT_FALSE(result.isError) << c.header << ": " << result.message;
    EXPECT_EQ(lattice.m_size, c.size) << c.header;
    EXPECT_EQ(lattice.m_bits, c.bits) << c.header;
  }
}

TEST(CLUTLustre, ScalesToMaxValueByTruncation) {
  IntLattice lattice;
  // 12 bits make 4095 the full value, which maps to 65535. 2048 * 65535 / 4095 is 32775.5 and is
  // cut to 32775, where rounding would give 32776.
  std::string text = "Mesh 5 12\n4095 2048 0\n";
  for (int point = 1; point < 33 * 33 * 33; ++point) text += "1 2 3\n";
  ASSERT_FALSE(lattice.readLustreString(text, 65535).isError);
  EXPECT_EQ(lattice.m_rows[0][0].r, 65535);
  EXPECT_EQ(lattice.m_rows[0][0].g, 32775);
  // Blue runs fastest in the file.
  EXPECT_EQ(lattice.m_rows[0][1].b, 3 * 65535 / 4095);
}

TEST(CLUTLustre, ReadFailuresZeroTheLattice) {
  const std::string longLine(300, 'x');
  // The lattice starts at size 2 filled with 5, so zeros afterwards can only come from the failed
  // read. "Mesh 3 10" fails because 2^3 + 1 is 9, a size outside the list. The point counts cover
  // complete lines only: a line with two numbers, with a word among them or with 1e400, too large
  // for a double, adds nothing.
  struct Case {
    std::string text;
    int maxValue;
    std::string message;
  } cases[] = {
      {"", 0, "failed to read file or file is empty"},
      {longLine + "\nMesh 5 12\n", 0, "failed to read file or file is empty"},
      {"a\nb\nc\n", 0, "failed to read header (keyword 'Mesh' not found up to line 4)"},
      {"Mesh 3 10\n", 0, "N must be 1,12,17,33,41,65,129,257 or 513 9"},
      {"Mesh N:1 8\n", 0, "N must be 1,12,17,33,41,65,129,257 or 513 1"},
      {"Mesh N:-4 8\n", 0, "invalid lut size in line 1 (Mesh N:-4 8)"},
      {"Mesh N:2 12\n# only comments\n\n", 0, "failed to read data"},
      {"Mesh N:2 12\n1 2 3\n4 5 6\n", 0, "failed to read data: 2 of 8 points"},
      {"Mesh N:2 12\n1 2\n", 0, "failed to read data: 0 of 8 points"},
      {"Mesh N:2 12\n1 2 3\n4 five 6\n", 0, "failed to read data: 1 of 8 points"},
      {"Mesh N:2 12\n1 2 3\n1e400 5 6\n", 0, "failed to read data: 1 of 8 points"},
      // A comment holding the keyword is the header: no size digits give N = 2 and depth 0,
      // which cannot be scaled to a maximum value.
      {"# Mesh from a tool\n", 65535, "invalid bit depth 0 in line 1"},
  };
  for (const Case& c : cases) {
    IntLattice lattice;
    lattice.resize(2);
    lattice.fill({5, 5, 5});
    ErrorValue result = lattice.readLustreString(c.text, c.maxValue);
    EXPECT_EQ(result.message, "failed to read lustre lut: " + c.message);
    EXPECT_TRUE(allZero(lattice)) << c.message;
  }
}

// A header naming the largest size over a few bytes of data fails without
// allocating the lattice; the tightest text that holds every point still reads.
TEST(CLUTLustre, ShortDataDoesNotAllocateTheHeaderSize) {
  IntLattice lattice;
  lattice.resize(2);
  // 2^9 + 1 is 513, and 513^3 is 135005697 points. The text is far too short for that many, and
  // the lattice keeps its size of 2.
  ErrorValue result = lattice.readLustreString("Mesh 9 12\n1 2 3\n4 5 6\n", 0);
  EXPECT_EQ(result.message, "failed to read lustre lut: failed to read data: 2 of 135005697 points");
  EXPECT_EQ(lattice.m_size, 2);

  std::string tight = "Mesh N:2 12\n1 1 1 ignored\n";
  // The line feed goes before a point and not after it, so the last line ends without one. Point 1
  // needs none because the first line already has its own. Text behind the third number, here
  // "ignored", is passed over.
  for (int point = 1; point < 8; ++point) tight += (point > 1 ? "\n" : "") + std::to_string(point) + " 0 9";
  ASSERT_FALSE(lattice.readLustreString(tight, 0).isError);
  EXPECT_EQ(lattice.m_rows[0][0].r, 1);
  // Point 7 of a mesh of 2 is index (1, 1, 1): row 1 * 2 + 1, entry 1.
  EXPECT_EQ(lattice.m_rows[1 * 2 + 1][1].r, 7);
  EXPECT_EQ(lattice.m_rows[1 * 2 + 1][1].b, 9);
}

// Keyword lines and comments may follow the lattice; a value may not, on a
// line of its own or after the last point's.
TEST(CLUTLustre, ValuesAfterTheMeshAreRefused) {
  std::string mesh = "Mesh N:2 12\n";
  for (int point = 0; point < 8; ++point) mesh += std::to_string(point) + " 0 9\n";
  // A number behind a word, as in "gamma 1.0", is part of a keyword line and allowed. A line that
  // starts with a number is refused even when it holds a single one, as "-1" does.
  struct Case {
    std::string tail;
    bool refused;
  } cases[] = {
      {"", false},
      {" \n\nLUT8\ngamma 1.0\n# end\n", false},
      {"8 0 9\n", true},
      {"\nLUT8\n-1\n", true},
  };
  for (const Case& c : cases) {
    IntLattice lattice;
    const ErrorValue result = lattice.readLustreString(mesh + c.tail, 0);
    EXPECT_EQ(result.isError != 0, c.refused) << c.tail;
    if (c.refused) {
      EXPECT_EQ(result.message, "failed to read lustre lut: values after the 8 points of the mesh");
    }
  }
  IntLattice lattice;
  std::string sameLine = mesh;
  // Inserts before the closing line feed, which turns the last line into "7 0 9 10". A fourth
  // number there is refused, although a word after the third number is accepted elsewhere.
  sameLine.insert(sameLine.size() - 1, " 10");
  EXPECT_EQ(lattice.readLustreString(sameLine, 0).message,
            "failed to read lustre lut: values after the 8 points of the mesh");
}

// A reader that takes no mesh above 33 points refuses a file too large for
// one before reading it; the readers' own limit is the largest mesh's.
TEST(CLUTLustre, AFileTooLargeForTheLargestMeshTakenIsRefusedUnread) {
  TemporaryFolder dir;
  const std::string path = dir.file("large.lut");
  writeFile(path, "Mesh 5 12\n");
  const int64_t largest33 = LutFileLimits::largestLustreFile(33);
  // Extends the file by a hole to one byte over the limit. The header still names a valid mesh of
  // 33, so only the size can be the reason for the refusal.
  std::filesystem::resize_file(path, largest33 + 1);
  IntLattice lattice;
  EXPECT_EQ(lattice.readLustreFile(path, 0, 33).message,
            "File \"" + path + "\" is too large: " + std::to_string(largest33 + 1) +
                " bytes, where a Lustre mesh file holds at most " + std::to_string(largest33) + ".");
  EXPECT_EQ(LutFileLimits::largestLustreFile(LutFileLimits::kLargestLustreMesh), WholeFile::kMaxBytes);
}

TEST(CLUTLustre, SkipsCommentsAndTheInputGridBeforeTheData) {
  IntLattice lattice;
  // "0 4095" is the input grid of a mesh of 2. With only two numbers it is not taken as a point,
  // and the 3 inside the comment is not read as data either.
  std::string text = "3DMESH\nMesh N:2 12\n\n# 3 columns\n   \n0 4095\n";
  for (int point = 0; point < 8; ++point) text += std::to_string(point) + " 0 " + std::to_string(10 * point) + "\n";
  ASSERT_FALSE(lattice.readLustreString(text, 0).isError);
  EXPECT_EQ(lattice.m_rows[1 * 2 + 1][1].r, 7);
  EXPECT_EQ(lattice.m_rows[0][1].b, 10);
}

TEST(CLUTLustre, ShortValuesAreLimitedInsteadOfWrapped) {
  CLUT<RgbTriple<unsigned short>> lattice;
  // Plain conversion to 16 bits would turn 70000 into 4464 and -1 into 65535; the reader limits
  // them to 65535 and 0.
  std::string text = "Mesh N:2 16\n70000 -1 65535\n";
  for (int point = 1; point < 8; ++point) text += "0 0 0\n";
  ASSERT_FALSE(lattice.readLustreString(text, 0).isError);
  EXPECT_EQ(lattice.m_data[0].r, 65535);
  EXPECT_EQ(lattice.m_data[0].g, 0);
  EXPECT_EQ(lattice.m_data[0].b, 65535);
}

TEST(CLUTLustre, PlainMeshRoundTripKeepsValuesAndDepth) {
  IntLattice lattice;
  lattice.resize(17);
  // Red runs up to 4912, beyond the 4095 of 12 bits, and has to survive, since neither side scales
  // or limits an int when the maximum is 0.
  for (int point = 0; point < 17 * 17 * 17; ++point)
    lattice.m_data[point] = {point, point * 2 % 4096, 4095 - point % 4096};
  // Depth 0 is written and read back like another depth; it is an error only when values have to
  // be scaled.
  for (int bits : {0, 12}) {
    lattice.m_bits = bits;
    std::string text;
    ASSERT_FALSE(lattice.writeToString(text, 0, 0).isError);
    // "0 0 4095" is the first lattice point (red 0, green 0, blue 4095 - 0) and not an input grid;
    // the plain writer puts out none.
    const std::string start = "3DMESH\nMesh 4 " + std::to_string(bits) + "\n \n0 0 4095\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    IntLattice back;
    ASSERT_FALSE(back.readLustreString(text, 0).isError);
    EXPECT_EQ(back.m_bits, bits);
    for (int point = 0; point < 17 * 17 * 17; ++point) {
      ASSERT_EQ(back.m_data[point].r, lattice.m_data[point].r);
      ASSERT_EQ(back.m_data[point].b, lattice.m_data[point].b);
    }
  }
}

TEST(CLUTLustre, WritersChooseTheHeaderFormBySize) {
  struct Case {
    int size;
    const char* header;  // empty: the size cannot be written
  } cases[] = {
      {33, "Mesh 5 12\n"}, {12, "Mesh N:12 12\n"}, {2, "Mesh N:2 12\n"}, {3, "Mesh 1 12\n"}, {20, ""}, {0, ""}};
  for (const Case& c : cases) {
    IntLattice lattice;
    lattice.resize(c.size);
    lattice.m_bits = 12;
    std::string plain = "unchanged", hardware = "unchanged";
    ErrorValue plainResult = lattice.writeToString(plain, 0, 0);
    ErrorValue hardwareResult = lattice.write3dMeshHwString(hardware, 12, 65535);
    if (*c.header == '\0') {
      const std::string message =
          "failed to write lustre lut: CLUT size " + std::to_string(c.size) + " is not 2^N as required by lustre";
      EXPECT_EQ(plainResult.message, message);
      EXPECT_EQ(hardwareResult.message, message);
      EXPECT_EQ(plain, "unchanged");
    } else {
      // Skips "3DMESH\n", 7 characters, and takes the rest of the next line with its line feed. In
      // the hardware form "3DMESHHW\n \n" is 11 characters long.
      EXPECT_EQ(plain.substr(7, plain.find('\n', 7) - 6), c.header);
      EXPECT_EQ(hardware.substr(11, hardware.find('\n', 11) - 10), c.header);
    }
  }
}

TEST(CLUTLustre, HardwareMeshScalesAndLimitsToTheOutputDepth) {
  IntLattice lattice;
  lattice.resize(2);
  // Scaled by 4095 / 65535 and rounded, 32768 becomes 2047.53 and so 2048. -7 is limited to 0,
  // 70000 to 4095, and 1 rounds to 0. The other six points rely on resize leaving zeros.
  lattice.m_data[0] = {65535, 0, 32768};
  lattice.m_data[1] = {-7, 70000, 1};
  std::string text;
  ASSERT_FALSE(lattice.write3dMeshHwString(text, 12, 65535).isError);
  EXPECT_EQ(text,
            "3DMESHHW\n \nMesh N:2 12\n \n# 3 columns rgb\n# 8 rows\n# input [0..1023]\n# output [0..4095]\n \n"
            "4095 0 2048\n0 4095 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n \n");
  IntLattice back;
  ASSERT_FALSE(back.readLustreString(text, 0).isError);
  EXPECT_EQ(back.m_bits, 12);
  EXPECT_EQ(back.m_data[0].b, 2048);
  // With a maximum of 0 there is no range to scale from, so the hardware writer fails where the
  // plain one would write the values unscaled.
  EXPECT_TRUE(lattice.write3dMeshHwString(text, 12, 0).isError);
}

TEST(CLUTLustre, FileWritersReportFilesThatCannotBeCreated) {
  IntLattice lattice;
  lattice.resize(2);
  EXPECT_EQ(lattice.writeToFile("/nonexistent/a.lut", 0, 0).message,
            "CLUT::writeToFile: could not open \"/nonexistent/a.lut\".");
  EXPECT_EQ(lattice.write_lustre("/nonexistent/a.lut", 12, 65535).message,
            "CLUT::write_lustre: could not open \"/nonexistent/a.lut\".");
  EXPECT_EQ(lattice.readLustreFile("/nonexistent/a.lut", 0).message, "Could not open file \"/nonexistent/a.lut\".");
  // On Linux /dev/full opens normally but fails each write for lack of space. A short text can sit
  // in a buffer until it is flushed, so the writer has to notice a failure that comes after the
  // open.
  EXPECT_TRUE(lattice.writeToFile("/dev/full", 0, 0).isError);
}

// OpenColorIO reads the mesh files we write and finds our lattice in them.
TEST(CLUTLustre, OpenColorIOReadsOurMeshFiles) {
  TemporaryFolder dir;
  IntLattice lattice;
  lattice.resize(17);
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 17; ++j)
      for (int k = 0; k < 17; ++k)
        lattice.m_rows[i * 17 + j][k] = {i * 4095 / 16, 4095 - j * 255, (k * k * 4095) / 256};
  lattice.m_bits = 12;
  ASSERT_FALSE(lattice.writeToFile(dir.file("plain.3dl"), 0, 0).isError);
  IntLattice wide;
  wide.resize(17);
  for (int point = 0; point < 17 * 17 * 17; ++point) {
    const RgbTriple<int>& p = lattice.m_data[point];
    // Sixteen times the plain values with a maximum of 4095 * 16 scales back exactly. Both files
    // thus hold the same 12-bit numbers and can be compared with one lattice.
    wide.m_data[point] = {p.r * 16, p.g * 16, p.b * 16};
  }
  ASSERT_FALSE(wide.write_lustre(dir.file("hardware.3dl"), 12, 4095 * 16).isError);

  for (const char* name : {"plain.3dl", "hardware.3dl"}) {
    ASSERT_EQ(
        runProgram({pythonInterpreter(), dataPath("ocio_lattice.py"), dir.file(name), "17", dir.file("seen.txt")}), 0)
        << name;
    const std::vector<double> seen = readNumbers(dir.file("seen.txt"));
    ASSERT_EQ(seen.size(), 3u * 17 * 17 * 17);
    for (int point = 0; point < 17 * 17 * 17; ++point) {
      const RgbTriple<int>& p = lattice.m_data[point];
      // OpenColorIO's values run from 0 to 1; times 4095 they must lie within half a 12-bit step
      // of ours.
      ASSERT_NEAR(seen[3 * point] * 4095, p.r, 0.5) << name << " " << point;
      ASSERT_NEAR(seen[3 * point + 1] * 4095, p.g, 0.5) << name << " " << point;
      ASSERT_NEAR(seen[3 * point + 2] * 4095, p.b, 0.5) << name << " " << point;
    }
  }
}
