/*
 * Checks the fragment shader text that ViewerShaderProgram generates and that the text compiles.
 * One plain test pins the exact hook code as strings. The GPU tests fill a Stages value from LUTs
 * the fixture owns, generate the text from it, count marker strings to see which stages are
 * present, then build the same Stages into a real shader. The text also goes through
 * glslangValidator as a second compiler. The last test feeds in a hook that cannot compile and
 * reads the error that build throws.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/viewer/ViewerShaderProgram.h"
#include "base/ErrorValue.h"
#include "luts/CLUT.h"
#include "sefra/Shader.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"

namespace ViewerShaderProgramTests {

using LMR::ViewerShaderProgram;

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

TEST(ViewerShaderProgramText, HooksReadTheirValuesFromUniforms) {
  EXPECT_EQ(ViewerShaderProgram::matrixCode("inColor"),
            "{ vec3 tmpMatrix = vec3(inColor.r,inColor.g,inColor.b);"
            "tmpMatrix = clamp(tmpMatrix * uCdlMatrix, vec3(0.0), vec3(1.0));"
            "inColor = vec4(tmpMatrix.r, tmpMatrix.g, tmpMatrix.b, inColor.a); }");
  EXPECT_EQ(ViewerShaderProgram::normalizationCode("c"), "c = c * uNormGain + uNormOffset;\n");
}

namespace {

class ViewerShaderProgramGpu : public GpuFixture {
 protected:
  void SetUp() override {
    GpuFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before gpu is used.
    if (IsSkipped() || HasFatalFailure()) return;
    for (int c = 0; c < 3; ++c) {
      preLuts.emplace_back(gpu.get());
      ASSERT_FALSE(preLuts.back().create().isError);
    }
    // Both 3D LUTs share one lattice of the smallest useful size; the tests look at program text
    // and compilation, not at colours.
    CLUT<RgbTriple<int>> lattice;
    lattice.resize(2);
    look = std::make_unique<sefra3DLUT>(gpu.get());
    calibration = std::make_unique<sefra3DLUT>(gpu.get());
    ASSERT_FALSE(look->setData(lattice).isError);
    ASSERT_FALSE(calibration->setData(lattice).isError);
  }

  // Stages takes a bare pointer to the first of these, so the three must stay contiguous and alive
  // while a Stages value refers to them.
  std::vector<sefra1DLUT> preLuts;
  std::unique_ptr<sefra3DLUT> look;
  std::unique_ptr<sefra3DLUT> calibration;
};

}  // namespace

// Every switch combination, channel view and plane count gives a program
// that Mesa builds and glslang accepts, with exactly the stages switched on:
// calibration is declared but never sampled.
TEST_F(ViewerShaderProgramGpu, EveryStageCombinationBuildsWithMesaAndGlslang) {
  TestSupport::TemporaryFolder folder;
  int built = 0;
  // Each bit switches one LUT stage: 5 is binary 101, so the pre-LUTs and the calibration are on
  // and the look is off.
  for (int stages = 0; stages < 8; ++stages) {
    for (int channel : {0, 3, 4}) {
      for (int planes : {1, 3}) {
        ViewerShaderProgram::Stages s;
        s.preLuts = (stages & 1) ? preLuts.data() : nullptr;
        s.lookLut = (stages & 2) ? look.get() : nullptr;
        s.calibrationLut = (stages & 4) ? calibration.get() : nullptr;
        s.channelMode = channel;
        s.colorPlanes = planes;
        s.declarations = ViewerShaderProgram::kHookDeclarations;
        // Both hooks are set in every combination, so the counts below also show that a hook is
        // left out when its LUT stage is off.
        s.afterPreLuts = ViewerShaderProgram::matrixCode("inColor");
        s.afterLookLut = ViewerShaderProgram::normalizationCode("inColor");
        const std::string text = ViewerShaderProgram::fragmentText(s);
        SCOPED_TRACE(text);
        EXPECT_EQ(occurrences(text, "vec4 preLookup = inColor * (65535.0 / 256.0);"), s.preLuts ? 1u : 0u);
        EXPECT_EQ(occurrences(text, "inColor.b = texture2DRect("), s.preLuts ? 1u : 0u);
        EXPECT_EQ(occurrences(text, "tmpMatrix = clamp"), s.preLuts ? 1u : 0u);
        EXPECT_EQ(occurrences(text, "uniform sampler3D " + look->getUniformName() + ";"), s.lookLut ? 1u : 0u);
        EXPECT_EQ(occurrences(text, "(inColor.rgb, inColor.rgb);"), s.lookLut ? 1u : 0u);
        EXPECT_EQ(occurrences(text, "uNormGain + uNormOffset"), s.lookLut ? 1u : 0u);
        // The bare name is counted, not the declaration, so a sampling call would raise the count
        // to two.
        EXPECT_EQ(occurrences(text, calibration->getUniformName()), s.calibrationLut ? 1u : 0u);
        EXPECT_EQ(occurrences(text, "inColor.rrr, 1.0"), planes == 1 ? 1u : 0u);
        EXPECT_EQ(occurrences(text, "inColor = inColor.rrra;"), channel == 0 ? 1u : 0u);
        EXPECT_EQ(occurrences(text, "inColor = inColor.aaaa;"), channel == 3 ? 1u : 0u);

        sefra::Shader program(gpu.get());
        // Catching here records the failure and lets the remaining combinations run.
        try {
          ViewerShaderProgram::build(program, s);
          ++built;
        } catch (const ErrorValue& error) {
          ADD_FAILURE() << error.message;
        }
        // glslang knows no line continuations before GLSL 4.20: the 3D LUT's
        // macros go to it as one line each.
        std::string joined = text;
        // The two characters shrink to one space, so searching again from the same position cannot
        // skip a continuation that follows directly.
        for (size_t at = joined.find("\\\n"); at != std::string::npos; at = joined.find("\\\n", at))
          joined.replace(at, 2, " ");
        // The .frag extension tells glslangValidator which shader stage to assume.
        const std::string path = folder.file("viewer.frag");
        TestSupport::writeFile(path, joined);
        std::string log;
        EXPECT_EQ(TestSupport::runProgram({"glslangValidator", path}, &log), 0) << log;
      }
    }
  }
  EXPECT_EQ(built, 8 * 3 * 2);
}

TEST_F(ViewerShaderProgramGpu, ABrokenHookFailsTheBuildWithTheCompilerMessage) {
  ViewerShaderProgram::Stages s;
  s.lookLut = look.get();
  // The undeclared identifier is a distinctive word that can be looked for in the compiler's
  // message.
  s.afterLookLut = "inColor = undefinedThing;";
  sefra::Shader program(gpu.get());
  try {
    ViewerShaderProgram::build(program, s);
    FAIL() << "the build succeeded";
  } catch (const ErrorValue& error) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(error.message.rfind("Error creating viewer shader (3dlut=1)", 0), 0u) << error.message;
    EXPECT_NE(error.message.find("Error applying shader."), std::string::npos) << error.message;
    EXPECT_NE(error.message.find("undefinedThing"), std::string::npos) << error.message;
  }
}

}  // namespace ViewerShaderProgramTests
