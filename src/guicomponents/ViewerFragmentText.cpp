/*
 * Builds the GLSL fragment program that shows a viewer's picture and loads it into a shader. The
 * text is strung together in the order the picture passes the stages, each of them rewriting
 * inColor, the one variable they share. build compiles that text, throws if this fails, and
 * otherwise ties each sampler to a texture unit. Those units must agree with the ones
 * BoundDisplayProgram binds in ViewerDrawing.cpp.
 */
#include "guicomponents/ViewerFragmentText.h"

#include <cstdio>

#include "base/ErrorValue.h"
#include "sefra/ScopedBind.h"
#include "sefra/Shader.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"

namespace GuiComponents {

namespace {

const char* const kPreamble =
    "#version 120\n#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect uImage;\nuniform float uZebraAnimate;\nuniform float uZebraUpperLimit;\n"
    "uniform float uZebraLowerLimit;\n";

const char* const kChannelViews[4] = {"inColor = inColor.rrra;", "inColor = inColor.ggga;", "inColor = inColor.bbba;",
                                      "inColor = inColor.aaaa;"};

const char* const kChannels[3] = {"r", "g", "b"};

// Diagonal stripes that repeat every eight pixels: step gives 1 only where the remainder is at
// most 1, so the picture shows between them. The upper limit is tested first, so a pixel with one
// channel over it and another under the lower limit gets red, not green.
const char* const kZebra =
    "float zebra = mod((gl_FragCoord.x + uZebraAnimate) - gl_FragCoord.y, 8.0);"
    "if (any(greaterThanEqual(inColor.rgb, vec3(uZebraUpperLimit)))){"
    "inColor = mix(inColor, vec4(1.0, 0.0, 0.0, 1.0), step(zebra, 1.0));}"
    "else if (any(lessThanEqual(inColor.rgb, vec3(uZebraLowerLimit)))){"
    "inColor = mix(inColor, vec4(0.0, 1.0, 0.0, 1.0), step(zebra, 1.0));}";

void appendLine(std::string& text, const std::string& line) {
  if (!line.empty()) text += line + "\n";
}

void appendLut3d(std::string& text, const sefra3DLUT& lut, const std::string& before) {
  appendLine(text, before);
  text += lut.getInterpolationCode("inColor.rgb", "inColor.rgb", 1) + "\n";
}

}  // namespace

std::string ViewerFragmentText::assemble(const Stages& stages, const Options& options) {
  std::string text = kPreamble;
  text += stages.declarations;
  if (stages.preLuts) {
    for (int c = 0; c < 3; ++c) text += "uniform sampler2DRect " + stages.preLuts[c].getUniformName() + ";\n";
  }
  if (stages.lookLut) text += "uniform sampler3D " + stages.lookLut->getUniformName() + ";\n";
  if (stages.calibrationLut) text += "uniform sampler3D " + stages.calibrationLut->getUniformName() + ";\n";
  text += options.readAlpha ? "void main(){vec4 inColor = texture2DRect(uImage, gl_TexCoord[0].st).rgba;\n"
                            : "void main(){vec4 inColor = vec4(texture2DRect(uImage, gl_TexCoord[0].st).rgb, 1.0);\n";
  // Alpha becomes 1 here even with readAlpha.
  if (stages.colorPlanes == 1) text += "inColor = vec4(inColor.rrr, 1.0);\n";
  if (stages.preLuts) {
    // Turns a 0 to 1 value into its 16-bit code divided by 256: code 32768 gives 128.0, and 1.0
    // gives just under 256.
    text += "vec4 preLookup = inColor * (65535.0 / 256.0);\n";
    for (int c = 0; c < 3; ++c)
      text += stages.preLuts[c].getLookupCode(std::string("preLookup.") + kChannels[c],
                                              std::string("inColor.") + kChannels[c]);
    text += "\n";
    appendLine(text, stages.afterPreLuts);
  }
  if (stages.lookLut) {
    appendLut3d(text, *stages.lookLut, stages.before3dLut);
    appendLine(text, stages.afterLookLut);
  }
  if (stages.calibrationLut && options.applyCalibration) appendLut3d(text, *stages.calibrationLut, stages.before3dLut);
  // After the LUTs, so it shows a channel of the finished colour, and before the zebra, which then
  // tests that channel alone.
  if (stages.channelMode >= 0 && stages.channelMode < 4) text += kChannelViews[stages.channelMode];
  if (options.zebra) text += kZebra;
  text += "gl_FragColor = inColor;}";
  return text;
}

void ViewerFragmentText::build(sefra::Shader& program, const Stages& stages, const Options& options) {
  const std::string fragment = assemble(stages, options);
  ErrorValue result = program.apply("", kVertexText, fragment);
  if (result.isError) {
    // The failing program's whole text goes to standard error, beside the
    // compiler's messages the thrown error carries: it is longer than a log
    // line holds.
    std::fprintf(stderr, "==== SHADER:\n%s\n", fragment.c_str());
    result.append("Error creating viewer shader (3dlut=%d)", stages.lookLut ? 1 : 0);
    throw result;
  }
  // Uniforms are set on the bound program. Samplers start at unit 0, and GL refuses a draw in
  // which active samplers of different types share a unit, so the 3D LUTs need units apart from
  // the picture's.
  sefra::scoped_bind bound(&program);
  program.setUniform("uImage", 0);
  if (stages.preLuts) {
    for (int c = 0; c < 3; ++c) program.setUniform(stages.preLuts[c].getUniformName(), c + 1);
  }
  if (stages.lookLut) program.setUniform(stages.lookLut->getUniformName(), 4);
  if (stages.calibrationLut && options.applyCalibration) program.setUniform(stages.calibrationLut->getUniformName(), 5);
}

}  // namespace GuiComponents
