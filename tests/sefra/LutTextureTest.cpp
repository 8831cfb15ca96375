/*
 * Runs 1D and 3D lookup tables through real textures: data goes up, comes back by download or
 * through a shader, and is compared with what was sent. A 1D table has 65536 entries folded into a
 * 256 by 256 rectangle texture, which the generated lookup text has to address by column and row.
 * Table text fills the entries from the start and leaves the identity behind its last line; the
 * parser test shows those rules without a GL context. Failed loads and refused sizes are expected
 * to leave earlier contents alone.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <vector>

#include "GlTest.h"
#include "base/ErrorValue.h"
#include "luts/CLUT.h"
#include "sefra/GlError.h"
#include "sefra/Lut1DText.h"
#include "sefra/Shader.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/DisplayShader.h"

namespace {

// GLSL 1.20 needs this extension for sampler2DRect and texture2DRect.
const char* const kPreamble = "#version 120\n#extension GL_ARB_texture_rectangle : enable\n";

// A rectangle texture is addressed in texels rather than from 0 to 1, and it allows no repeating
// wrap mode.
ErrorValue createImage(sefra::Texture& texture, int width, int height, int planes) {
  return texture.create(width, height, planes, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                        GL_CLAMP_TO_EDGE);
}

}  // namespace

TEST_F(GlTest, OneDimensionalLutTexturesAndTheirFormats) {
  sefra1DLUT lut(mGpu.get());
  ASSERT_FALSE(lut.createFromData(GL_R16).isError);
  EXPECT_EQ(lut.getWidth(), 256);
  EXPECT_EQ(lut.getHeight(), 256);
  EXPECT_EQ(lut.getTarget(), static_cast<uint32_t>(GL_TEXTURE_RECTANGLE_ARB));
  EXPECT_EQ(lut.getExternalFormat().getFormat(), static_cast<uint32_t>(GL_RED));
  EXPECT_EQ(lut.getExternalFormat().getType(), static_cast<uint32_t>(GL_UNSIGNED_SHORT));
  std::vector<uint16_t> ramp(65536);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint16_t>(i);
  ASSERT_FALSE(lut.setData(ramp.data()).isError);
  // Entry i sits at column i mod 256, row i div 256.
  EXPECT_EQ(lut.getPixel(3, 2)[0], 2 * 256 + 3);
  std::vector<uint16_t> read(65536);
  ASSERT_FALSE(lut.getData(read.data()).isError);
  EXPECT_EQ(read, ramp);

  sefra1DLUT floats(mGpu.get());
  ASSERT_FALSE(floats.createFromData(GL_LUMINANCE32F_ARB).isError);
  EXPECT_EQ(floats.getExternalFormat().getType(), static_cast<uint32_t>(GL_FLOAT));
  sefra1DLUT bad(mGpu.get());
  EXPECT_EQ(bad.createFromData(GL_RGB32F_ARB).message, "Error creating 1d lut.\n  - Bad format");
  EXPECT_FALSE(bad.isCreated());
  sefra1DLUT plain(mGpu.get());
  ASSERT_FALSE(plain.create().isError);
  EXPECT_EQ(plain.getInternalFormat().get(), GL_R16);
  EXPECT_EQ(plain.create().message, "Error creating 1d lut.\n  - Texture has already been created.");

  const std::string name = lut.getUniformName();
  // The input is the value times 65535 / 256. For entry 515 it is 2.01171875; times 256 and
  // rounded this gives 515 again, so column 3 and row 2, and the added 0.5 hits the texel centre
  // at (3.5, 2.5).
  EXPECT_EQ(lut.getLookupCode("preLookup.r", "inColor.r"),
            "inColor.r = texture2DRect(" + name +
                ", vec2(mod(clamp(floor(preLookup.r * 256.0 + 0.5), 0.0, 65535.0), 256.0) + 0.5, "
                "floor(clamp(floor(preLookup.r * 256.0 + 0.5), 0.0, 65535.0) / 256.0) + 0.5)).r;");
  const std::string interpolated = lut.getInterpolatedLookupCode("v", "o");
  EXPECT_EQ(interpolated.substr(0, 32), "{\nfloat tmp = v * 65535.0;\nif (t");
  EXPECT_NE(interpolated.find("float low = texture2DRect (" + name +
                              ", vec2 (mod (lowindex, 256.0), lowindex / 256.0)).r;\n"),
            std::string::npos);
  EXPECT_EQ(interpolated.substr(interpolated.size() - 32), "o = low + f * (high - low);\n}\n}\n");
}

// Every 16-bit input k / 65535 reads entry k of the table.
TEST_F(GlTest, LookupReadsTheEntryOfEverySixteenBitInput) {
  sefra::Texture input(mGpu.get());
  ASSERT_FALSE(createImage(input, 256, 256, 1).isError);
  std::vector<uint16_t> ramp(65536);
  std::vector<uint16_t> table(65536);
  for (uint32_t k = 0; k < 65536; ++k) {
    ramp[k] = static_cast<uint16_t>(k);
    // The odd multiplier makes the table a permutation of the 16-bit values, so a lookup that hits
    // a wrong entry cannot return the right number. Entries 1 and 2, for example, hold 40520 and
    // 15487.
    table[k] = static_cast<uint16_t>(k * 40503u + 17u);
  }
  ASSERT_FALSE(input.upload(ramp.data()).isError);
  sefra1DLUT lut(mGpu.get());
  ASSERT_FALSE(lut.create().isError);
  ASSERT_FALSE(lut.setData(table.data()).isError);

  sefra::Shader shader(mGpu.get());
  // The factor 65535 / 256 turns the sampled k / 65535 into k / 256, the form the lookup text
  // expects.
  const std::string fragment =
      std::string(kPreamble) + "uniform sampler2DRect uImage;\nuniform sampler2DRect " + lut.getUniformName() +
      ";\nvoid main() {\n"
      "vec4 inColor = texture2DRect(uImage, gl_TexCoord[0].st);\n"
      "vec4 preLookup = inColor * (65535.0 / 256.0);\n" +
      lut.getLookupCode("preLookup.r", "inColor.r") + "\ngl_FragColor = vec4(inColor.r, 0.0, 0.0, 1.0);\n}\n";
  ErrorValue built = shader.apply("", kPassThroughVertex, fragment);
  ASSERT_FALSE(built.isError) << built.message;
  sefra::Texture output(mGpu.get());
  ASSERT_FALSE(createImage(output, 256, 256, 4).isError);
  drawThrough(shader, input, output, {&lut});
  std::vector<uint16_t> read(65536 * 4);
  ASSERT_FALSE(output.download(read.data()).isError);
  // Counting gives one failure with a total instead of up to 65536 messages.
  int wrong = 0;
  for (size_t k = 0; k < 65536; ++k) wrong += read[k * 4] != table[k];
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(sefra::getGlError(nullptr).isError);
}

TEST_F(GlTest, LutFilesFillTheTableOrLeaveItAsItWas) {
  TestSupport::TemporaryFolder folder;
  sefra1DLUT lut(mGpu.get());
  ASSERT_FALSE(lut.create().isError);
  // The last line has no line break but still counts, and the entries behind it keep their own
  // index, so entry 3 reads 3.
  TestSupport::writeFile(folder.file("short.txt"), "100\n200 trailing words\n300");
  ASSERT_FALSE(lut.loadFile(folder.file("short.txt")).isError);
  std::vector<uint16_t> read(65536);
  ASSERT_FALSE(lut.getData(read.data()).isError);
  EXPECT_EQ(std::vector<uint16_t>(read.begin(), read.begin() + 5), (std::vector<uint16_t>{100, 200, 300, 3, 4}));
  EXPECT_EQ(read[65535], 65535);

  EXPECT_EQ(lut.loadFile(folder.file("missing.txt")).message,
            "Failed to load 1D LUT file " + folder.file("missing.txt") + ".\n  - LUT file not found '" +
                folder.file("missing.txt") + "'.");
  std::vector<uint16_t> after(65536);
  ASSERT_FALSE(lut.getData(after.data()).isError);
  EXPECT_EQ(after, read);

  sefra1DLUT floats(mGpu.get());
  ASSERT_FALSE(floats.createFromData(GL_LUMINANCE32F_ARB).isError);
  ASSERT_FALSE(floats.loadFile(folder.file("short.txt")).isError);
  std::vector<float> values(65536);
  ASSERT_FALSE(floats.getData(values.data()).isError);
  // A float table stores the file's 16-bit values divided by 65535.
  EXPECT_FLOAT_EQ(values[1], 200 / 65535.0f);
  EXPECT_FLOAT_EQ(values[65535], 1.0f);
}

TEST(LutText, LinesReadAsSaturatedIntegersTruncatedToSixteenBits) {
  struct Case {
    std::string text;
    std::vector<uint16_t> first;
  };
  // Numbers saturate to the integer range first and then keep their low 16 bits: 70000 becomes
  // 70000 - 65536 = 4464, -1 becomes 65535, and the 20-digit values end as 65535 and 0, the low
  // bits of the largest and smallest integer. A line without a number gives 0 and still uses up an
  // entry, while a final line break starts no new one.
  const Case cases[] = {
      {"", {0, 1, 2}},
      {"100\n200\n300", {100, 200, 300, 3}},
      {"100\n200\n300\n", {100, 200, 300, 3}},
      {"7\r\n8\r\n", {7, 8, 2}},
      {"+12 x\n-1\n70000\n", {12, 65535, 4464, 3}},
      // The number is the text before the first blank: none after a leading blank.
      {"  12\n\t13\n", {0, 13, 2}},
      {"99999999999999999999\n-99999999999999999999\n", {65535, 0, 2}},
      {"abc\n\n5", {0, 0, 5, 3}},
  };
  for (const Case& c : cases) {
    const std::vector<uint16_t> table = sefra::Lut1DText::parse(c.text);
    ASSERT_EQ(table.size(), 65536u);
    EXPECT_EQ(std::vector<uint16_t>(table.begin(), table.begin() + c.first.size()), c.first) << c.text;
    EXPECT_EQ(table[65535], 65535) << c.text;
  }
  // Lines past the 65536th must not upset the table; its last entry still comes from the text.
  std::string full;
  for (int i = 0; i < 70000; ++i) full += "9\n";
  EXPECT_EQ(sefra::Lut1DText::parse(full)[65535], 9);
}

TEST_F(GlTest, CubesUploadOnceAtTheirSizeAndRefuseAnother) {
  CLUT<RgbTriple<int>> lut;
  lut.resize(33);
  for (int i = 0; i < 33 * 33 * 33; ++i) lut.m_data[i] = RgbTriple<int>{i, 2 * i, 3 * i};
  lut.m_data[(32 * 33 + 0) * 33 + 0] = RgbTriple<int>{65535, 7, 9};
  sefra3DLUT cube(mGpu.get());
  ASSERT_FALSE(cube.create().isError);
  // Without data the cube starts with 4 vertices per axis. The first table may still replace that
  // size, later ones may not.
  EXPECT_EQ(cube.getLatticeSize(), 4);
  ASSERT_FALSE(cube.setData(lut).isError);
  EXPECT_EQ(cube.getInternalFormat().get(), GL_RGBA32F_ARB);
  EXPECT_EQ(cube.getCube()->mLargestIndex, 32.0);
  std::vector<float> read(33 * 33 * 33 * 3);
  ASSERT_FALSE(cube.download(read.data()).isError);
  // The texture keeps the table's values unscaled, up to 65535, so the shader text has to divide
  // by that.
  const size_t at = ((32 * 33 + 0) * 33 + 0) * 3;
  EXPECT_EQ(std::vector<float>(read.begin() + at, read.begin() + at + 3), (std::vector<float>{65535, 7, 9}));
  EXPECT_EQ(read[5 * 3 + 1], 10.0f);

  const GLuint name = cube.getId();
  lut.m_data[0] = RgbTriple<int>{1, 2, 3};
  ASSERT_FALSE(cube.setData(lut).isError);
  // An equal size refills the existing texture, so its name stays valid for whoever holds it.
  EXPECT_EQ(cube.getId(), name);

  CLUT<RgbTriple<int>> other;
  // Sizes 0 and 1 span no cell and are refused for that reason, not for differing from 33.
  for (int size : {0, 1, 17}) {
    other.resize(size);
    const std::string expected = size <= 1
                                     ? "Invalid 3D LUT: insufficent number of vertices (" + std::to_string(size) + ")"
                                     : "Invalid 3D LUT: 17 vertices per axis, but the texture holds 33.";
    EXPECT_EQ(cube.setData(other).message, expected);
  }
  EXPECT_EQ(cube.getLatticeSize(), 33);
  ASSERT_FALSE(cube.download(read.data()).isError);
  // The refused tables left the second upload in place, whose first red value is 1.
  EXPECT_EQ(read[0], 1.0f);

  CLUT<int32_t> single;
  single.resize(5);
  for (int i = 0; i < 125; ++i) single.m_data[i] = i * 100;
  EXPECT_EQ(cube.setData(single).message, "Invalid 3D LUT: 5 vertices per axis, but the texture holds 33.");
  // A table with one number per vertex becomes a luminance texture; its last entry is 124 * 100 =
  // 12400.
  sefra3DLUT gray(mGpu.get());
  ASSERT_FALSE(gray.setData(single).isError);
  EXPECT_EQ(gray.getInternalFormat().get(), GL_LUMINANCE32F_ARB);
  std::vector<float> grays(125);
  ASSERT_FALSE(gray.download(grays.data()).isError);
  EXPECT_EQ(grays[124], 12400.0f);

  TestSupport::TemporaryFolder folder;
  TestSupport::writeFile(folder.file("bad.3dl"), "not a mesh\n");
  sefra3DLUT loaded(mGpu.get());
  const std::string failed = loaded.loadFile(folder.file("bad.3dl")).message;
  EXPECT_EQ(failed.rfind("Failed to load 3D LUT file " + folder.file("bad.3dl") + ".\n  - ", 0), 0u) << failed;
  EXPECT_FALSE(loaded.isCreated());
}
