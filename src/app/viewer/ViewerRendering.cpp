/*
 * Renders the viewer's current image with the look but without display calibration, and supplies
 * the GLSL hooks and uniforms that the look needs. renderWithoutCalibration takes the image's
 * texture, has buildApplicationProgram bring the shader up to date and draws into a new texture of
 * the image's size. refreshPickerTextures keeps a copy of that result and one of the display
 * render for the pixel readout.
 */
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerShaderProgram.h"
#include "base/ErrorValue.h"
#include "guicomponents/image/Image.h"
#include "sefra/Draw.h"
#include "sefra/FrameBuffer.h"
#include "sefra/ScopedBind.h"
#include "sefra/ScopedMatrix.h"

namespace LMR {

std::string Viewer::getPostPreLutCode(const std::string& variable) {
  if (nacreModeEnabled) return std::string();
  return ViewerShaderProgram::matrixCode(variable);
}

std::string Viewer::getPostLookLutCode(const std::string& variable) {
  if (nacreModeEnabled || !videoNormalization) return std::string();
  return ViewerShaderProgram::normalizationCode(variable);
}

std::string Viewer::getGlslDeclarations() { return ViewerShaderProgram::kHookDeclarations; }

void Viewer::setHookUniforms(sefra::Shader& program) { ViewerShaderProgram::setHookUniforms(program, lookValues); }

void Viewer::buildApplicationProgram() {
  ViewerShaderProgram::Stages stages;
  stages.preLuts = mPreLutsEnabled ? mPreLuts : nullptr;
  stages.lookLut = mLookLutEnabled ? &mLookLut : nullptr;
  stages.calibrationLut = mCalibrationLutEnabled ? &mCalibrationLut : nullptr;
  stages.channelMode = mChannelMode;
  stages.colorPlanes = sourceTexture.isCreated() ? sourceTexture.getColorPlanes() : 3;
  stages.declarations = getGlslDeclarations();
  if (mPreLutsEnabled) stages.afterPreLuts = getPostPreLutCode("inColor");
  if (mLookLutEnabled) {
    stages.before3dLut = getPre3dLutCode("inColor");
    stages.afterLookLut = getPostLookLutCode("inColor");
  }
  const std::string text = ViewerShaderProgram::fragmentText(stages);
  if (text == applicationProgramText) return;
  // Cleared before the build, because the build can throw. If the old text stayed, going back to
  // the old stages would match it and skip a build that is still needed.
  applicationProgramText.clear();
  ViewerShaderProgram::build(applicationProgram, stages);
  applicationProgramText = text;
}

sefra::Texture& Viewer::renderWithoutCalibration(sefra::Texture& out) {
  if (!hasTexture()) throw ErrorValue("No image loaded for rendering!");
  // Must be set before buildApplicationProgram, which reads the number of colour planes from it.
  sourceTexture = mImage->getTexture();
  buildApplicationProgram();
  out = sefra::Texture(mGpu);
  const ErrorValue made = out.createLike(mImage->getWidth(), mImage->getHeight(), sourceTexture);
  if (made.isError) throw made;
  mOffset = Gui::Xy<double>(0, 0);
  {
    sefra::scoped_bind into(out.getFrameBuffer(false));
    sefra::scoped_matrix keep;
    // A desqueezed picture is squashed into the last height/squeeze rows of
    // the top-down frame buffer, which are the first rows of the texture.
    const double height = out.getHeight();
    // With height 1080 and squeeze 2 the origin moves by 540 and the scale below is 0.5, so the
    // picture fills rows 540 to 1079.
    if (squeeze != 1) sefra::draw::translate(0.0, height - height / squeeze);
    sefra::draw::scale(1, 1 / squeeze);
    scaleToFrame(*mImage, sourceTexture);
    const BoundDisplayProgram program(*this, applicationProgram, &sourceTexture, false);
    const ErrorValue drawn = sourceTexture.render(-1, 0, 0, 0);
    if (drawn.isError) throw drawn;
  }
  return out;
}

void Viewer::refreshPickerTextures(bool force) {
  if (!pixelPickerEnabled && !force) return;
  // A failed render keeps the textures of the last good one.
  try {
    // Drawn into a local texture, so a failure in this render throws before either picker texture
    // is assigned.
    sefra::Texture rendered(mGpu);
    renderWithoutCalibration(rendered);
    magnifierTexture = rendered.copyTo();
    sefra::Texture displayed = renderTo();
    valueTexture = displayed.copyTo();
  } catch (const ErrorValue&) {
  }
}

}  // namespace LMR
