#pragma once

namespace LMR {
class LookModel;
}

namespace LookFidelity {

class FidelityPicture;

// What a look means: the colour core's own functions of the look evaluated
// in double precision at every pixel, in the order and with the clamps of
// the viewer's stages, the picture the colourist judges: the CDL curves
// (clamped to the signal range, as the CDL pre-LUTs and an ASC CDL are), the
// saturation matrix (clamped), the look's 3D function (video look or user
// 3D LUT, the chain of the look LUT node), then the video normalisation when
// the viewer applies it, clamped. No table stands anywhere between the
// source and the result, so every path that samples the look is measured
// against the look itself.
class LookReference {
 public:
  static FidelityPicture render(LMR::LookModel& model, const FidelityPicture& source, bool normalise);
  // The CDL curves and the saturation matrix alone.
  static FidelityPicture applyCdl(LMR::LookModel& model, const FidelityPicture& source);
  // The stages after them.
  static FidelityPicture renderAfterCdl(LMR::LookModel& model, const FidelityPicture& cdlApplied, bool normalise);
};

}  // namespace LookFidelity
