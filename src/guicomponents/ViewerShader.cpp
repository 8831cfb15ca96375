/*
 * Turns the viewer's LUT switches, channel mode and zebra switch into the stages and options from
 * which ViewerFragmentText makes the display shader. makeFragmentText returns the text alone,
 * while buildDisplayShader builds mShader from the same two inputs. A failed build leaves its
 * message in mShaderFailure.
 */
#include "base/ErrorValue.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/Image.h"

namespace GuiComponents {

ViewerFragmentText::Stages Viewer::displayStages(int channelCount) {
  ViewerFragmentText::Stages stages;
  stages.preLuts = mPreLutsEnabled ? mPreLuts : nullptr;
  stages.lookLut = mLookLutEnabled ? &mLookLut : nullptr;
  stages.calibrationLut = mCalibrationLutEnabled ? &mCalibrationLut : nullptr;
  stages.channelMode = mChannelMode;
  stages.colorPlanes = channelCount;
  stages.declarations = getGlslDeclarations();
  if (mPreLutsEnabled) stages.afterPreLuts = getPostPreLutCode("inColor");
  // Both 3D LUTs share this code, so it is needed as soon as either one is on.
  if (mLookLutEnabled || mCalibrationLutEnabled) stages.before3dLut = getPre3dLutCode("inColor");
  if (mLookLutEnabled) stages.afterLookLut = getPostLookLutCode("inColor");
  return stages;
}

// The display program shows the picture opaque, calibrated for the display
// and with the zebra while it is switched on.
ViewerFragmentText::Options Viewer::displayOptions() const {
  return {.readAlpha = false, .applyCalibration = true, .zebra = mZebraEnabled};
}

std::string Viewer::makeFragmentText(int channelCount) {
  return ViewerFragmentText::assemble(displayStages(channelCount), displayOptions());
}

void Viewer::buildDisplayShader() {
  try {
    ViewerFragmentText::build(mShader, displayStages(mImage->getChannelCount()), displayOptions());
  } catch (const ErrorValue& error) {
    // The message is kept and the exception still reaches the caller; only a build that succeeds
    // clears it.
    mShaderFailure = error.message;
    throw;
  }
  mShaderFailure.clear();
}

}  // namespace GuiComponents
