/*
 * Compares the GLSL that a 3D table object generates for interpolation with text written out by
 * hand. Two helpers build the expected macros around the sampler name; the test asks one 33-point
 * cube for modes 0 to 3 and derives the text for mode 2 from that of mode 1. Mode 3 is checked by
 * fragments, its ending and its line count. Comparison is by character, so a changed space or line
 * break in the generator fails here.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

#include "GlTest.h"
#include "luts/CLUT.h"
#include "sefra/sefra3DLUT.h"

namespace {

// The text of the tetrahedral macro with masks, line by line as written down
// for the viewers; S stands for the sampler name.
std::string expectedMaskText(const std::string& s) {
  // The macro picks a tetrahedron of the cell by ordering the three fractions. With f = (0.6, 0.3,
  // 0.1), largest is (1,0,0), smallest (0,0,1) and lookup2 (1,1,0), so the weights f0 to f3 become
  // 0.4, 0.3, 0.2 and 0.1, which add up to 1. The result is assigned last, after idx has been
  // read, so the same variable can serve as input and output.
  return "#define tetrahedral" + s + "(idx, result) \\\n" +
         "{ \\\n"
         "float N = float(33); \\\n"
         "float texel = 1.0 / (N - 1.0); \\\n"
         "vec3 ci = vec3(floor(idx * (N - 1.0))); \\\n"
         "vec3 f = (idx * (N - 1.0)) - ci; \\\n"
         "vec3 maxRG = ( f.r > f.g ) ? vec3(1.0,0.0,1.0) : vec3(0.0,1.0,1.0); \\\n"
         "vec3 maxGB = ( f.g > f.b ) ? vec3(1.0,1.0,0.0) : vec3(1.0,0.0,1.0); \\\n"
         "vec3 maxRB = ( f.r > f.b ) ? vec3(1.0,1.0,0.0) : vec3(0.0,1.0,1.0); \\\n"
         "vec3 minRG = vec3(1.0,1.0,2.0) - maxRG;\\\n"
         "vec3 minGB = vec3(2.0,1.0,1.0) - maxGB; \\\n"
         "vec3 minRB = vec3(1.0,2.0,1.0) - maxRB; \\\n"
         "vec3 largest = maxRG * maxGB * maxRB; \\\n"
         "vec3 smallest = minRG * minGB * minRB; \\\n"
         "vec3 lookup2 = vec3(1.0, 1.0, 1.0) - smallest; \\\n"
         "vec3 lut0 = texture3D(" + s + ", ((ci + vec3(0.0, 0.0, 0.0)) * texel).zyx).xyz; \\\n"
         "vec3 lut1 = texture3D(" + s + ", ((ci + largest) * texel).zyx).xyz; \\\n"
         "vec3 lut2 = texture3D(" + s + ", ((ci + lookup2) * texel).zyx).xyz; \\\n"
         "vec3 lut3 = texture3D(" + s + ", ((ci + vec3(1.0, 1.0, 1.0)) * texel).zyx).xyz; \\\n"
         "float f0 = dot( largest , f ); \\\n"
         "float f3 = dot( smallest , f ); \\\n"
         "float f12 = dot( lookup2 - largest , f ); \\\n"
         "float f1 = f0 - f12; \\\n"
         "float f2 = f12 - f3; \\\n"
         "f0 = 1.0 - f0;\\\n"
         "result = (f0 * lut0 + f1 * lut1 + f2 * lut2 + f3 * lut3) / 65535.0; \\\n"
         "} \n"
         "\n"
         "tetrahedral" + s + "(inColor.rgb, inColor.rgb);\n";
}

std::string expectedTrilinearText(const std::string& s) {
  // The digits in each weight name give the red, green and blue corner, and the eight weights add
  // up to 1. With f0 = (0.5, 0, 0), f000 and f100 are 0.5 and the rest are 0. The closing brace
  // still carries a continuation, so the blank line after it ends the macro.
  std::string text = "#define trilinear" + s + "(idx, result) \\\n" +
                     "{ \\\n"
                     "float N = float(33); \\\n"
                     "float texel = 1.0 / (N - 1.0); \\\n"
                     "vec3 ci = vec3(floor(idx * (N - 1.0))); \\\n"
                     "vec3 f0 = (idx * (N - 1.0)) - ci; \\\n"
                     "float f000 = (1.0 - f0.r) * (1.0 - f0.g) * (1.0 - f0.b); \\\n"
                     "float f001 = (1.0 - f0.r) * (1.0 - f0.g) * (      f0.b); \\\n"
                     "float f010 = (1.0 - f0.r) * (      f0.g) * (1.0 - f0.b); \\\n"
                     "float f011 = (1.0 - f0.r) * (      f0.g) * (      f0.b); \\\n"
                     "float f100 = (      f0.r) * (1.0 - f0.g) * (1.0 - f0.b); \\\n"
                     "float f101 = (      f0.r) * (1.0 - f0.g) * (      f0.b); \\\n"
                     "float f110 = (      f0.r) * (      f0.g) * (1.0 - f0.b); \\\n"
                     "float f111 = (      f0.r) * (      f0.g) * (      f0.b); \\\n"
                     "result = ((f000 * texture3D(" + s + ", ((ci + vec3(0.0, 0.0, 0.0)) * texel).zyx).xyz) + \\\n"
                     "(f001 * texture3D(" + s + ", ((ci + vec3(0.0, 0.0, 1.0)) * texel).zyx).xyz) + \\\n"
                     "(f010 * texture3D(" + s + ", ((ci + vec3(0.0, 1.0, 0.0)) * texel).zyx).xyz) + \\\n"
                     "(f011 * texture3D(" + s + ", ((ci + vec3(0.0, 1.0, 1.0)) * texel).zyx).xyz) + \\\n"
                     "(f100 * texture3D(" + s + ", ((ci + vec3(1.0, 0.0, 0.0)) * texel).zyx).xyz) + \\\n"
                     "(f101 * texture3D(" + s + ", ((ci + vec3(1.0, 0.0, 1.0)) * texel).zyx).xyz) + \\\n"
                     "(f110 * texture3D(" + s + ", ((ci + vec3(1.0, 1.0, 0.0)) * texel).zyx).xyz) + \\\n"
                     "(f111 * texture3D(" + s + ", ((ci + vec3(1.0, 1.0, 1.0)) * texel).zyx).xyz)   \\\n"
                     ") / 65535.0; \\\n"
                     "} \\\n"
                     "\n"
                     "trilinear" + s + "(c, o);\n";
  return text;
}

}  // namespace

TEST_F(GlTest, InterpolationTextsOfEveryMode) {
  CLUT<RgbTriple<int>> lut;
  // The size given here is the 33 in the expected texts.
  lut.resize(33);
  sefra3DLUT cube(mGpu.get());
  ASSERT_FALSE(cube.setData(lut).isError);
  const std::string s = cube.getUniformName();
  EXPECT_EQ(cube.getInterpolationCode("inColor.rgb", "inColor.rgb", 1), expectedMaskText(s));
  EXPECT_EQ(cube.getInterpolationCode("c", "o", 0), expectedTrilinearText(s));

  // Selections replace the eight mask lines by two.
  std::string selections = expectedMaskText(s);
  const size_t from = selections.find("vec3 maxRG");
  const size_t to = selections.find("vec3 lookup2");
  // With three equal fractions both selections pick blue. For f = (0.5, 0.5, 0.5) lookup2 is then
  // (1,1,0), f1 and f2 come out as 0, and lut0 and lut3 get 0.5 each, so the weights of a tie
  // still add up to 1.
  selections.replace(from, to - from,
                     "vec3 largest = ( f.r > f.g ) ? ( f.r > f.b ) ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 0.0, 1.0) : "
                     "( f.g > f.b ) ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0); \\\n"
                     "vec3 smallest = ( f.r < f.g ) ? ( f.r < f.b ) ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 0.0, 1.0) : "
                     "( f.g < f.b ) ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0); \\\n");
  EXPECT_EQ(cube.getInterpolationCode("inColor.rgb", "inColor.rgb", 2), selections);

  const std::string branches = cube.getInterpolationCode("inColor.rgb", "inColor.rgb", 3);
  // This case holds for red > blue >= green and walks from the origin along red, then blue, then
  // green. With f = (0.7, 0.2, 0.5) the weights are 0.3, 0.2, 0.3 and 0.2.
  const std::string caseB = "else if (f.r > f.b) \\\n{ \\\n"
                            "result = ((1.0 - f.r) * texture3D(" + s + ", ((ci + vec3(0.0, 0.0, 0.0)) * texel).zyx).xyz  \\\n"
                            "+ (f.r - f.b) * texture3D(" + s + ", ((ci + vec3(1.0, 0.0, 0.0)) * texel).zyx).xyz  \\\n"
                            "+ (f.b - f.g) * texture3D(" + s + ", ((ci + vec3(1.0, 0.0, 1.0)) * texel).zyx).xyz  \\\n"
                            "+ (      f.g) * texture3D(" + s + ", ((ci + vec3(1.0, 1.0, 1.0)) * texel).zyx).xyz) / 65535.0; \\\n"
                            "} \\\n";
  EXPECT_NE(branches.find("vec3 f = (idx * (N - 1.0)) - ci; \\\nif (f.r > f.g) \\\n{ \\\nif (f.g > f.b) \\\n"),
            std::string::npos);
  EXPECT_NE(branches.find(caseB), std::string::npos);
  EXPECT_NE(branches.find("} \\\n} \\\nelse \\\n{ \\\nif (f.b > f.g) \\\n"), std::string::npos);
  // The three braces close the last case, the outer else and the macro.
  const std::string tail = "} \\\n} \\\n} \\\n\ntetrahedral" + s + "(inColor.rgb, inColor.rgb);\n";
  EXPECT_EQ(branches.substr(branches.size() - tail.size()), tail);
  // The count catches a line added or lost in the parts that no fragment above covers.
  size_t lines = 0;
  for (char c : branches) lines += c == '\n';
  EXPECT_EQ(lines, 57u);

  // Modes just outside 0 to 3 give an empty text.
  EXPECT_EQ(cube.getInterpolationCode("c", "o", 4), "");
  EXPECT_EQ(cube.getInterpolationCode("c", "o", -1), "");
}
