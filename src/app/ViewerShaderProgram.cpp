/*
 * Composes the GLSL text of the viewer's application program, compiles it and sets its uniforms.
 * fragmentText chains the stages in main, from image lookup through pre-LUTs and look LUT to the
 * channel view, with the hook code placed between them; build compiles the result and ties
 * samplers to texture units. The hook code refers to uniforms instead of containing numbers, so
 * new look values need only setHookUniforms, whereas switching a stage on or off needs new text.
 */
#include "app/ViewerShaderProgram.h"

#include <cstdio>

#include "base/ErrorValue.h"
#include "guicomponents/Viewer.h"
#include "sefra/ScopedBind.h"
#include "sefra/Shader.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"

namespace LMR {

namespace {

const char* const kHeader =
    "uniform sampler2DRect uImage;uniform float uZebraAnimate;uniform float uZebraUpperLimit;"
    "uniform float uZebraLowerLimit;";

// Indexed by the channel mode. The three colour views keep alpha as it is; the last one spreads
// alpha over all the components.
const char* const kChannelViews[4] = {"inColor = inColor.rrra;", "inColor = inColor.ggga;",
                                      "inColor = inColor.bbba;", "inColor = inColor.aaaa;"};

const char* const kChannels[3] = {"r", "g", "b"};

void appendLine(std::string& text, const std::string& line) {
  if (!line.empty()) text += line + "\n";
}

// A vec4 uniform: three look values and a fixed fourth component.
void setVec4(sefra::Shader& program, const char* name, const std::array<double, 3>& values, float fourth) {
  const float vector[4] = {static_cast<float>(values[0]), static_cast<float>(values[1]),
                           static_cast<float>(values[2]), fourth};
  program.setUniform(name, vector, 4, 1);
}

}  // namespace

// The names have to match those in matrixCode, normalizationCode and setHookUniforms, and the text
// has to stand ahead of main wherever that code is used.
const char* const ViewerShaderProgram::kHookDeclarations =
    "uniform mat3 uCdlMatrix;\nuniform vec4 uNormGain;\nuniform vec4 uNormOffset;\n";

std::string ViewerShaderProgram::matrixCode(const std::string& v) {
  // The outer braces give tmpMatrix a scope of its own, so the snippet can occur more than once in
  // a function. The variable's text is pasted in repeatedly and assigned to, so it has to be a
  // plain vec4 name.
  return "{ vec3 tmpMatrix = vec3(" + v + ".r," + v + ".g," + v + ".b);" +
         "tmpMatrix = clamp(tmpMatrix * uCdlMatrix, vec3(0.0), vec3(1.0));" + v +
         " = vec4(tmpMatrix.r, tmpMatrix.g, tmpMatrix.b, " + v + ".a); }";
}

std::string ViewerShaderProgram::normalizationCode(const std::string& v) {
  return v + " = " + v + " * uNormGain + uNormOffset;\n";
}

// GLSL's mat3 is filled column by column and the hook multiplies a row
// vector from the left, so the rows of the look matrix go in as columns.
void ViewerShaderProgram::setHookUniforms(sefra::Shader& program, const LookValues& values) {
  program.setUniform("uCdlMatrix", values.matrix.data(), 9, 1);
  // The fourth components 1 and 0 leave alpha alone in normalizationCode: a × 1 + 0 = a.
  setVec4(program, "uNormGain", values.gain, 1.0f);
  setVec4(program, "uNormOffset", values.offset, 0.0f);
}

std::string ViewerShaderProgram::fragmentText(const Stages& stages) {
  std::string text = GuiComponents::Viewer::kFragmentPreamble;
  text += kHeader;
  text += stages.declarations;
  if (stages.preLuts) {
    for (int c = 0; c < 3; ++c) text += "uniform sampler2DRect " + stages.preLuts[c].getUniformName() + ";\n";
  }
  if (stages.lookLut) text += "uniform sampler3D " + stages.lookLut->getUniformName() + ";\n";
  // Declared so that the program's interface matches the display program's;
  // calibration is not applied here.
  if (stages.calibrationLut) text += "uniform sampler3D " + stages.calibrationLut->getUniformName() + ";\n";
  text += "void main(){vec4 inColor = texture2DRect(uImage, gl_TexCoord[0].st).rgba;\n";
  if (stages.colorPlanes == 1) text += "inColor = vec4(inColor.rrr, 1.0);\n";
  if (stages.preLuts) {
    // Scales colours to lookup coordinates: 1.0 becomes 65535 / 256, about 255.996, and so stays
    // below 256. The copy keeps the coordinates intact while the lookups write to inColor.
    text += "vec4 preLookup = inColor * (65535.0 / 256.0);\n";
    for (int c = 0; c < 3; ++c)
      text += stages.preLuts[c].getLookupCode(std::string("preLookup.") + kChannels[c],
                                              std::string("inColor.") + kChannels[c]);
    text += "\n";
    // Hook code goes with its stage: without pre-LUTs this text is dropped, as the two hooks below
    // are without a look LUT.
    appendLine(text, stages.afterPreLuts);
  }
  if (stages.lookLut) {
    appendLine(text, stages.before3dLut);
    text += stages.lookLut->getInterpolationCode("inColor.rgb", "inColor.rgb", 1) + "\n";
    appendLine(text, stages.afterLookLut);
  }
  // Comes after the look, so a single channel is shown with the look applied. The range test also
  // guards the array index.
  if (stages.channelMode >= 0 && stages.channelMode < 4) text += kChannelViews[stages.channelMode];
  text += "gl_FragColor = inColor;}";
  return text;
}

void ViewerShaderProgram::build(sefra::Shader& program, const Stages& stages) {
  const std::string fragment = fragmentText(stages);
  ErrorValue result = program.apply("", GuiComponents::Viewer::kVertexText, fragment);
  if (result.isError) {
    std::fprintf(stderr, "==== SHADER:\n%s\n", fragment.c_str());
    result.append("Error creating viewer shader (3dlut=%d)", stages.lookLut ? 1 : 0);
    throw result;
  }
  // Uniforms are set on the program in use, so it stays bound until the end of the function.
  sefra::scoped_bind bound(&program);
  program.setUniform("uImage", 0);
  if (stages.preLuts) {
    for (int c = 0; c < 3; ++c) program.setUniform(stages.preLuts[c].getUniformName(), c + 1);
  }
  // Unit 4 even without pre-LUTs, so that a stage's unit does not depend on which other stages are
  // on. The calibration sampler is given no unit here.
  if (stages.lookLut) program.setUniform(stages.lookLut->getUniformName(), 4);
}

}  // namespace LMR
