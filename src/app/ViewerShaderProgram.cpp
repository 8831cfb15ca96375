#include "app/ViewerShaderProgram.h"

#include <charconv>
#include <cstdio>

#include "base/ErrorValue.h"
#include "guicomponents/Viewer.h"
#include "sefra/ScopedBind.h"
#include "sefra/Shader.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "sefra/sefraMatrix.h"

namespace LMR {

namespace {

const char* const kHeader =
    "uniform sampler2DRect uImage;uniform float uZebraAnimate;uniform float uZebraUpperLimit;"
    "uniform float uZebraLowerLimit;";

const char* const kChannelViews[4] = {"inColor = inColor.rrra;", "inColor = inColor.ggga;",
                                      "inColor = inColor.bbba;", "inColor = inColor.aaaa;"};

const char* const kChannels[3] = {"r", "g", "b"};

void appendLine(std::string& text, const std::string& line) {
  if (!line.empty()) text += line + "\n";
}

std::string vec4Of(const std::array<double, 3>& values, const char* fourth) {
  return "vec4(" + ViewerShaderProgram::generalNumber(values[0]) + "," + ViewerShaderProgram::generalNumber(values[1]) +
         "," + ViewerShaderProgram::generalNumber(values[2]) + "," + fourth + ")";
}

}  // namespace

std::string ViewerShaderProgram::generalNumber(double value) {
  char buffer[32];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, written.ptr);
}

std::string ViewerShaderProgram::matrixCode(const sefraMatrix& matrix, const std::string& v) {
  return "{ vec3 tmpMatrix = vec3(" + v + ".r," + v + ".g," + v + ".b);" + matrix.getCode("tmpMatrix", "tmpMatrix", true) +
         v + " = vec4(tmpMatrix.r, tmpMatrix.g, tmpMatrix.b, " + v + ".a); }";
}

std::string ViewerShaderProgram::normalizationCode(const std::array<double, 3>& gain,
                                                   const std::array<double, 3>& offset, const std::string& v) {
  return v + " = " + v + " * " + vec4Of(gain, "1.0") + " + " + vec4Of(offset, "0.0") + ";\n";
}

std::string ViewerShaderProgram::fragmentText(const Stages& stages) {
  std::string text = GuiComponents::Viewer::kFragmentPreamble;
  text += kHeader;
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
    text += "vec4 preLookup = inColor * (65535.0 / 256.0);\n";
    for (int c = 0; c < 3; ++c)
      text += stages.preLuts[c].getLookupCode(std::string("preLookup.") + kChannels[c],
                                              std::string("inColor.") + kChannels[c]);
    text += "\n";
    appendLine(text, stages.afterPreLuts);
  }
  if (stages.lookLut) {
    appendLine(text, stages.before3dLut);
    text += stages.lookLut->getInterpolationCode("inColor.rgb", "inColor.rgb", 1) + "\n";
    appendLine(text, stages.afterLookLut);
  }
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
  sefra::scoped_bind bound(&program);
  program.setUniform("uImage", 0);
  if (stages.preLuts) {
    for (int c = 0; c < 3; ++c) program.setUniform(stages.preLuts[c].getUniformName(), c + 1);
  }
  if (stages.lookLut) program.setUniform(stages.lookLut->getUniformName(), 4);
}

}  // namespace LMR
