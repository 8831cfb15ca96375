/*
 * Covers the remaining outputs of the lattice: the Nucoda cube, the 16-bit integer table, the raw
 * binary block and the self-test's printed report. Text writers are compared line by line through
 * lines(), with values below 0 and above the maximum set on purpose to show the limiting. The
 * binary tests write a block, have numpy read it independently and then read it back. A raw block
 * has no header, so depth and size must be passed to the reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "luts/CLUT.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  // getline drops the line feed and gives no empty entry after the last one, so a text ending in "
  // \n" has " " as its last element.
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

}  // namespace

TEST(CLUTNucoda, WritesShaperThenLatticeRedFastest) {
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(33);
  // Against a maximum of 65535 this is written as 1, 1, 0: 70000 is limited to 1 and -5 to 0. Red
  // index 1 must land on the second lattice line, although it is 33 rows along in memory.
  lattice.m_rows[1 * 33][0] = {65535, 70000, -5};  // point (1, 0, 0)
  lattice.m_rows[1][0] = {0, 32768, 0};            // point (0, 1, 0)
  std::string text;
  ASSERT_FALSE(lattice.writeNucodaString(text, 65535).isError);
  const std::vector<std::string> all = lines(text);
  // Eight header lines, 4096 shaper lines, 33^3 = 35937 lattice lines and a closing blank one. The
  // shaper therefore starts at index 8 and the lattice at 8 + 4096.
  ASSERT_EQ(all.size(), 1u + 2 + 2 + 1 + 1 + 1 + 4096 + 35937 + 1);
  EXPECT_EQ(all[0], " ");
  EXPECT_EQ(all[1], "NUCODA_3D_CUBE 1");
  EXPECT_EQ(all[3], "TITLE \" \"");
  EXPECT_EQ(all[5], "LUT_1D_SIZE 4096");
  EXPECT_EQ(all[6], "LUT_3D_SIZE 33");
  EXPECT_EQ(all[8], "0.000000  0.000000  0.000000  ");
  EXPECT_EQ(all[9], "0.008059  0.008059  0.008059  ");  // 33 / 4095
  // The shaper ends just short of 33 and not on it.
  EXPECT_EQ(all[8 + 4095], "32.999990  32.999990  32.999990  ");
  const size_t lattice0 = 8 + 4096;
  EXPECT_EQ(all[lattice0], "0.000000  0.000000  0.000000");
  EXPECT_EQ(all[lattice0 + 1], "1.000000  1.000000  0.000000");
  // Green index 1 comes 33 lines after the start, one full run of red; 32768 / 65535 is 0.500008.
  EXPECT_EQ(all[lattice0 + 33], "0.000000  0.500008  0.000000");
  EXPECT_EQ(all.back(), " ");
  EXPECT_TRUE(lattice.writeNucodaString(text, 0).isError);
}

TEST(CLUTIntegerTable, ScalesTo16BitsAndLimits) {
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(2);
  lattice.m_data[0] = {65535, 2048, -3};
  std::string text;
  ASSERT_FALSE(lattice.writeIntegerTableString(text, 65535).isError);
  // Four blanks stand before a field at least four wide, so a five-digit number shifts the columns
  // after it by one.
  EXPECT_EQ(lines(text)[0], "    65535    2048       0 ");
  ASSERT_FALSE(lattice.writeIntegerTableString(text, 4095).isError);
  const std::vector<std::string> all = lines(text);
  ASSERT_EQ(all.size(), 9u);
  // Now 65535 lies far above the maximum of 4095 and is limited, while 2048 * 65535 / 4095 =
  // 32775.5 rounds up to 32776. The Lustre reader truncates the same quotient to 32775.
  EXPECT_EQ(all[0], "    65535    32776       0 ");
  EXPECT_EQ(all[1], "       0       0       0 ");
  EXPECT_EQ(all[8], " ");
  EXPECT_EQ(lattice.writeIntegerTableFile("/nonexistent/t.txt", 4095).message,
            "CLUT::write_nucoda: could not open \"/nonexistent/t.txt\".");
}

TEST(CLUTBinary, RawLatticeIsTheElementBlockInLittleEndian) {
  TemporaryFolder dir;
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(2);
  for (int point = 0; point < 8; ++point) lattice.m_data[point] = {point, -point, 1000 * point};
  ASSERT_FALSE(lattice.write_lustre(dir.file("lattice.bin")).isError);
  // 8 points of three 4-byte ints make 96 bytes, with no header or padding.
  ASSERT_EQ(readFile(dir.file("lattice.bin")).size(), 96u);
  // An independent reader sees the components in memory order.
  ASSERT_EQ(runProgram({pythonInterpreter(), "-c",
                        "import numpy, sys; a = numpy.fromfile(sys.argv[1], '<i4').reshape(8, 3);"
                        "sys.exit(0 if (a[:, 0] == range(8)).all() and (a[:, 1] == -a[:, 0]).all()"
                        " and (a[:, 2] == 1000 * a[:, 0]).all() else 1)",
                        dir.file("lattice.bin")}),
            0);

  CLUT<RgbTriple<int>> back;
  ASSERT_FALSE(back.readBinaryFile(dir.file("lattice.bin"), 12, 2).isError);
  EXPECT_EQ(back.m_bits, 12);
  EXPECT_EQ(back.m_rows[3][1].b, 7000);

  CLUT<RgbTriple<int>> larger;
  // Size 3 needs 27 * 12 = 324 bytes and the file has 96. The lattice has already been resized
  // when the read fails, so m_size is 3, unlike a short Lustre text, which leaves the old size.
  EXPECT_EQ(larger.readBinaryFile(dir.file("lattice.bin"), 12, 3).message,
            "failed to read binary lut: Unexpected end of file.");
  EXPECT_EQ(larger.m_size, 3);
  EXPECT_EQ(larger.readBinaryFile(dir.file("missing.bin"), 12, 3).message,
            "Could not open file \"" + dir.file("missing.bin") + "\".");

  std::string data;
  CLUT<RgbTriple<double>> real;
  real.resize(2);
  real.fill({0.25, 0.5, 0.75});
  ASSERT_FALSE(real.writeBinaryString(data).isError);
  EXPECT_EQ(data.size(), 8u * 24);
  CLUT<RgbTriple<double>> realBack;
  // The string reader ignores bytes after the lattice, while readBinaryFile refuses a file that
  // has them.
  ASSERT_FALSE(realBack.readBinaryString(data + "trailing bytes", 16, 2).isError);
  EXPECT_EQ(realBack.m_data[7].b, 0.75);
}

// A raw lattice holds its points and nothing after them: a larger file,
// however large, is refused before it is read (the large one is sparse).
TEST(CLUTBinary, FilesLargerThanTheLatticeAreRefusedUnread) {
  TemporaryFolder dir;
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(2);
  ASSERT_FALSE(lattice.write_lustre(dir.file("lattice.bin")).isError);
  writeFile(dir.file("trailing.bin"), readFile(dir.file("lattice.bin")) + "x");
  writeFile(dir.file("huge.bin"), "");
  std::filesystem::resize_file(dir.file("huge.bin"), 1200000000);
  // Size 2 allows 96 bytes, so the first file is too large by a single byte.
  for (const auto& [name, size] : {std::pair<std::string, int64_t>{"trailing.bin", 97}, {"huge.bin", 1200000000}}) {
    SCOPED_TRACE(name);
    CLUT<RgbTriple<int>> back;
    EXPECT_EQ(back.readBinaryFile(dir.file(name), 12, 2).message,
              "File \"" + dir.file(name) + "\" is too large: " + std::to_string(size) +
                  " bytes, where a binary lut file holds at most 96.");
  }
}

TEST(CLUTSelftest, ReportsEachSizeAndPasses) {
  testing::internal::CaptureStdout();
  // Size 0 must pass as well and still print its four lines.
  EXPECT_FALSE(CLUT<int32_t>::selftest(0).isError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CLUT selftest of size 0^3\nCLUT selftest writing test data with direct access\n"
            "CLUT selftest reading test data with indexed access\nCLUT selftest passed\n");

  // Reading the captured text ended the first capture, so a new one has to begin before the next
  // run.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(CLUT<int32_t>::runSelftests().isError);
  const std::string output = testing::internal::GetCapturedStdout();
  size_t passed = 0;
  // Moving on by one character after a match finds the next one; each passed self-test prints this
  // text once.
  for (size_t at = output.find("selftest passed"); at != std::string::npos; at = output.find("selftest passed", at + 1))
    ++passed;
  EXPECT_EQ(passed, 4u);
  EXPECT_NE(output.find("CLUT selftest of size 65^3"), std::string::npos);
}
