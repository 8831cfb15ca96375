/*
 * Exercises a 3 by 3 colour matrix through the GLSL expression it generates, the text form it
 * parses and the file it loads. Values go in through setContent or loadFile and are read back
 * through getValues, which valuesOf copies into a vector for comparison. Refused input has to give
 * an error message and also leave the earlier values in place, so the refusal checks on values
 * start from a matrix that already holds known content.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "sefra/sefraMatrix.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

// The pointer from getValues must lead to nine floats in a row; the copy lets a test compare them
// all with one ==.
std::vector<float> valuesOf(const sefraMatrix& matrix) {
  return std::vector<float>(matrix.getValues(), matrix.getValues() + 9);
}

const std::vector<float> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

TEST(ColourMatrix, CodeAppliesTheRowsToTheColour) {
  sefraMatrix matrix;
  ASSERT_FALSE(matrix.setContent(kIdentity).isError);
  EXPECT_EQ(matrix.getCode("tmpMatrix", "tmpMatrix", true),
            "tmpMatrix = clamp(tmpMatrix * mat3(1.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,1.0), vec3(0.0), vec3(1.0));");
  // Whole numbers print with one decimal and the others with six, so 1e-7f comes out as 0.000000
  // and 1e10f, which a float holds exactly, as 10000000000.0.
  ASSERT_FALSE(matrix.setContent(std::vector<float>{0.5f, -3.0f, 1e-7f, 2.0f, 0.25f, -0.125f, 1e10f, 0, 1}).isError);
  EXPECT_EQ(matrix.getCode("c.rgb", "o", false),
            "o = (c.rgb * mat3(0.500000,-3.0,0.000000,2.0,0.250000,-0.125000,10000000000.0,0.0,1.0));");
  EXPECT_EQ(matrix.setContent(std::vector<float>(8, 1.0f)).message,
            "Failed to set matrix content from vector. Vector size is 8 but must be 9");
  EXPECT_FLOAT_EQ(valuesOf(matrix)[0], 0.5f);
}

TEST(ColourMatrix, TextRowsAndTheirRefusals) {
  struct Case {
    std::string text;
    std::vector<float> values;
  };
  // Rows end at a bar or a line break, and one trailing break adds no fourth row. In the last case
  // 1e39 exceeds the float range, so it is held at FLT_MAX, and nan becomes FLT_MAX too.
  const Case accepted[] = {
      {"1 0 0|0 1 0|0 0 1", kIdentity},
      {"1 0 0\n0 1 0\n0 0 1", kIdentity},
      {"1 0 0\n0 1 0\n0 0 1\n", kIdentity},
      {"1 0 0\r\n0 1 0\r\n0 0 1\r\n", kIdentity},
      {"  0.5 0.25 2\n1e-1 -2 3E2\n0 0 1", {0.5f, 0.25f, 2, 0.1f, -2, 300, 0, 0, 1}},
      {"nan 1e39 -1e39\n0 1 0\n0 0 1", {FLT_MAX, FLT_MAX, -FLT_MAX, 0, 1, 0, 0, 0, 1}},
  };
  for (const Case& c : accepted) {
    sefraMatrix matrix;
    ErrorValue result = matrix.setContent(c.text);
    EXPECT_FALSE(result.isError) << c.text << ": " << result.message;
    EXPECT_EQ(valuesOf(matrix), c.values) << c.text;
  }
  // Leading blanks pass above, but a double blank between two numbers is refused here, as is an
  // empty row.
  const Case refused[] = {
      {"1 0 0\n0 1 0", {}},
      {"1 0 0\n0 1 0\n0 0 1\n1 1 1", {}},
      {"1 0 0 0\n0 1 0\n0 0 1", {}},
      {"1 0\n0 1 0\n0 0 1", {}},
      {"1  0 0\n0 1 0\n0 0 1", {}},
      {"1,0 0 0\n0 1 0\n0 0 1", {}},
      {"1 0 0\n\n0 1 0\n0 0 1", {}},
      {"", {}},
  };
  for (const Case& c : refused) {
    sefraMatrix matrix;
    ASSERT_FALSE(matrix.setContent(kIdentity).isError);
    const std::string message = matrix.setContent(c.text).message;
    // Searching from position 0 makes rfind a prefix test, which leaves the cause after the dash
    // open.
    EXPECT_EQ(message.rfind("Failed to set matrix content " + c.text + ".\n  - ", 0), 0u) << message;
    EXPECT_EQ(valuesOf(matrix), kIdentity) << c.text;
  }
  sefraMatrix matrix;
  EXPECT_EQ(matrix.setContent("1 0 0|0 1 0").message,
            "Failed to set matrix content 1 0 0|0 1 0.\n  - The text holds 2 rows instead of 3.");
  EXPECT_EQ(matrix.setContent("1 0 0|0 1  0|0 0 1").message,
            "Failed to set matrix content 1 0 0|0 1  0|0 0 1.\n  - Row 2 does not hold three numbers separated by "
            "single blanks.");
}

TEST(ColourMatrix, FilesAreReadWhole) {
  TestSupport::TemporaryFolder folder;
  TestSupport::writeFile(folder.file("m.txt"), "2 0 0\n0 2 0\n0 0 2\n");
  sefraMatrix matrix;
  ASSERT_FALSE(matrix.loadFile(folder.file("m.txt")).isError);
  EXPECT_EQ(valuesOf(matrix), (std::vector<float>{2, 0, 0, 0, 2, 0, 0, 0, 2}));
  const std::string missing = folder.file("none.txt");
  EXPECT_EQ(matrix.loadFile(missing).message,
            "Failed to load matrix file " + missing + ".\n  - Matrix file not found '" + missing + "'.");
  // An empty text counts as one row, hence "1 rows" in the innermost cause.
  TestSupport::writeFile(folder.file("empty.txt"), "");
  EXPECT_EQ(matrix.loadFile(folder.file("empty.txt")).message,
            "Failed to load matrix file " + folder.file("empty.txt") +
                ".\n  - Failed to set matrix content .\n  - The text holds 1 rows instead of 3.");
  EXPECT_EQ(valuesOf(matrix)[0], 2.0f);
}
