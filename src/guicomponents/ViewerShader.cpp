#include <cstdio>

#include "base/ErrorValue.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/Image.h"
#include "sefra/ScopedBind.h"

namespace GuiComponents {

namespace {

const char* const kZebra =
    "float zebra = mod((gl_FragCoord.x + uZebraAnimate) - gl_FragCoord.y, 8.0);"
    "if (any(greaterThanEqual(inColor.rgb, vec3(uZebraUpperLimit)))){"
    "inColor = mix(inColor, vec4(1.0, 0.0, 0.0, 1.0), step(zebra, 1.0));}"
    "else if (any(lessThanEqual(inColor.rgb, vec3(uZebraLowerLimit)))){"
    "inColor = mix(inColor, vec4(0.0, 1.0, 0.0, 1.0), step(zebra, 1.0));}";

void appendLine(std::string& text, const std::string& line) {
  if (!line.empty()) text += line + "\n";
}

}  // namespace

const char* const Viewer::kFragmentPreamble = "#version 120\n#extension GL_ARB_texture_rectangle : enable\n";

std::string Viewer::makeFragmentText(int channelCount) {
  std::string text = kFragmentPreamble;
  text +=
      "uniform sampler2DRect uImage;\nuniform float uZebraAnimate;\nuniform float uZebraUpperLimit;\n"
      "uniform float uZebraLowerLimit;\n";
  text += getGlslDeclarations();
  if (mPreLutsEnabled) {
    for (const sefra1DLUT& lut : mPreLuts) text += "uniform sampler2DRect " + lut.getUniformName() + ";\n";
  }
  if (mLookLutEnabled) text += "uniform sampler3D " + mLookLut.getUniformName() + ";\n";
  if (mCalibrationLutEnabled) text += "uniform sampler3D " + mCalibrationLut.getUniformName() + ";\n";
  text += "void main(){vec4 inColor = vec4(texture2DRect(uImage, gl_TexCoord[0].st).rgb, 1.0);\n";
  if (channelCount == 1) text += "inColor = vec4(inColor.rrr, 1.0);\n";
  if (mPreLutsEnabled) {
    text += "vec4 preLookup = inColor * (65535.0 / 256.0);\n";
    const char* const channels[3] = {"r", "g", "b"};
    for (int c = 0; c < 3; ++c)
      text += mPreLuts[c].getLookupCode(std::string("preLookup.") + channels[c], std::string("inColor.") + channels[c]);
    text += "\n";
    appendLine(text, getPostPreLutCode("inColor"));
  }
  if (mLookLutEnabled) {
    appendLine(text, getPre3dLutCode("inColor"));
    text += mLookLut.getInterpolationCode("inColor.rgb", "inColor.rgb", 1) + "\n";
    appendLine(text, getPostLookLutCode("inColor"));
  }
  if (mCalibrationLutEnabled) {
    appendLine(text, getPre3dLutCode("inColor"));
    text += mCalibrationLut.getInterpolationCode("inColor.rgb", "inColor.rgb", 1) + "\n";
  }
  const char* const views[4] = {"inColor = inColor.rrra;", "inColor = inColor.ggga;", "inColor = inColor.bbba;",
                                "inColor = inColor.aaaa;"};
  if (mChannelMode >= 0 && mChannelMode < 4) text += views[mChannelMode];
  if (mZebraEnabled) text += kZebra;
  text += "gl_FragColor = inColor;}";
  return text;
}

void Viewer::buildDisplayShader() {
  const std::string fragment = makeFragmentText(mImage->getChannelCount());
  ErrorValue result = mShader.apply("", kVertexText, fragment);
  if (result.isError) {
    std::fprintf(stderr, "==== SHADER:\n%s\n", fragment.c_str());
    result.append("Error creating viewer shader (3dlut=%d)", mLookLutEnabled ? 1 : 0);
    mShaderFailure = result.message;
    throw result;
  }
  mShaderFailure.clear();
  sefra::scoped_bind program(&mShader);
  mShader.setUniform("uImage", 0);
  if (mPreLutsEnabled) {
    for (int c = 0; c < 3; ++c) mShader.setUniform(mPreLuts[c].getUniformName(), c + 1);
  }
  if (mLookLutEnabled) mShader.setUniform(mLookLut.getUniformName(), 4);
  if (mCalibrationLutEnabled) mShader.setUniform(mCalibrationLut.getUniformName(), 5);
}

}  // namespace GuiComponents
