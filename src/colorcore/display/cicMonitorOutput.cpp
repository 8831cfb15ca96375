/*
 * Steers the LUT of one monitor output: it exchanges source and target as the look changes and
 * checks viewing settings before passing them on. The LUT is either created and deleted here or
 * borrowed from the caller. pendingColorSpace_ keeps the chosen monitor space while the log view
 * shows its signal unconverted, so that the next look can bring it back.
 */
#include "colorcore/display/cicMonitorOutput.h"

#include "colorcore/display/cicCalibratedDisplayLut.h"
#include "colorcore/display/cicColorConversionLut.h"
#include "colorcore/spaces/cicColorSpaceInfo.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

MonitorOutput::MonitorOutput(const SrcColorSpaceInfo* source, const ColorSpaceInfo* target)
    : lut_(new ColorConversionLut(source, target)), pendingColorSpace_(target), lutNotOwned_(false) {}

MonitorOutput::MonitorOutput(DisplayLut* lut)
    : lut_(lut), pendingColorSpace_(nullptr), lutNotOwned_(true) {}

MonitorOutput::~MonitorOutput() {
  if (!lutNotOwned_) delete lut_;
}

// The attached LUT stays the caller's to delete. With the pending space cleared, a
// CalibratedDisplayLut falls back on its calibration at the next change to a look other than the
// log view.
void MonitorOutput::attachLut(DisplayLut* lut) {
  if (!lutNotOwned_) delete lut_;
  lut_ = lut;
  lutNotOwned_ = true;
  pendingColorSpace_ = nullptr;
}

void MonitorOutput::setSourceInVideoMode(const SrcColorSpaceInfo* colorSpace) {
  if (lookMode_ == kVideoLook) lut_->setSource(colorSpace);
}

bool MonitorOutput::setColorSpace(const ColorSpaceInfo* colorSpace) {
  // With no space pending, null counts as no change and does not reach the throw below.
  if (colorSpace == pendingColorSpace_) return false;
  auto* conversion = dynamic_cast<ColorConversionLut*>(lut_);
  if (colorSpace == nullptr || conversion == nullptr) {
    throw CicSignal(3, CIC_WHERE("cicKova2CameraImageCore", 88), "Illegal monitor color space!");
  }
  pendingColorSpace_ = colorSpace;
  // In log view the choice is only remembered; useLook() applies it when that view is left.
  if (lookMode_ == kLogView) return false;
  conversion->setTarget(colorSpace);
  return true;
}

bool MonitorOutput::useLook(int mode, const SrcColorSpaceInfo* colorSpace) {
  if (lookMode_ == mode) return false;
  lookMode_ = mode;
  lut_->setSource(colorSpace);
  // The pending space must not be applied here, because useLogView() sets the target itself.
  if (mode == kLogView) return true;
  if (pendingColorSpace_ != nullptr) {
    if (auto* conversion = dynamic_cast<ColorConversionLut*>(lut_)) conversion->setTarget(pendingColorSpace_);
  } else if (auto* calibrated = dynamic_cast<CalibratedDisplayLut*>(lut_)) {
    calibrated->clearTarget();
  }
  return true;
}

bool MonitorOutput::useVideoLook(const SrcColorSpaceInfo* colorSpace) {
  return useLook(kVideoLook, colorSpace);
}

bool MonitorOutput::useLogView(const ColorSpaceInfo* colorSpace) {
  bool changed = useLook(kLogView, colorSpace);
  // The branch shows the log signal unchanged.
  if (changed) {
    // Source and target become the same space, which lets isIdentity() hold and the branch be
    // bypassed.
    if (auto* conversion = dynamic_cast<ColorConversionLut*>(lut_)) conversion->setTarget(colorSpace);
  }
  return changed;
}

bool MonitorOutput::useLegacyView(const SrcColorSpaceInfo* colorSpace) {
  return useLook(kLegacyView, colorSpace);
}

bool MonitorOutput::setViewingGamma(double gamma) {
  // The negated range test refuses NaN as well. 0, which DisplayLut reads as gamma off, is out of
  // range here.
  if (!(gamma >= 0.5 && gamma <= 2.0)) {
    throw CicSignal(3, CIC_WHERE("cicKova2CameraImageCore", 132), "illegal value for viewing gamma");
  }
  lut_->setViewingGamma(gamma);
  return true;
}

bool MonitorOutput::setViewingSaturation(double saturation) {
  // The upper limit of 2 is enforced only here; DisplayLut sets none.
  if (!(saturation >= 0.0 && saturation <= 2.0)) {
    throw CicSignal(3, CIC_WHERE("cicKova2CameraImageCore", 141), "Illegal viewing saturation");
  }
  lut_->setViewingSaturation(saturation);
  return true;
}

}  // namespace CameraImageCore
