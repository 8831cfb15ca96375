/*
 * Tone maps each channel, mixes the channels through a fixed matrix clamped to [0, 1], and encodes
 * each result with the inverse of a gamma curve. setInputRange affects only the first step.
 */
#include "colorcore/functions3d/cicVestaLegacyLook.h"

#include "colorcore/functions3d/cicMatrixLut.h"
#include "colorcore/curves/cicPfwl.h"

namespace CameraImageCore {

namespace {

// Each row sums to 1, so equal channels leave the matrix equal and greys stay neutral.
constexpr double kLegacyMatrix[9] = {1.485007,  -0.401216, -0.083791,  //
                                     -0.033732, 1.282887,  -0.249155,  //
                                     0.010776,  -0.122018, 1.111242};

}  // namespace

// normToneMap_ takes the address of toneMap_, which is declared before it and so is already
// constructed.
VestaLegacyLook::VestaLegacyLook() : toneMap_(0.5, 0.5), normToneMap_(&toneMap_) {
  normToneMap_.setOutputRange(0.0012210012646391988, 1.0);
}

VestaLegacyLook::~VestaLegacyLook() = default;

void VestaLegacyLook::eval(double r, double g, double b, double& outR, double& outG,
                           double& outB) const {
  double lr, lg, lb;
  MatrixLut::applyClamped(kLegacyMatrix, normToneMap_.eval(r), normToneMap_.eval(g),
                          normToneMap_.eval(b), lr, lg, lb);
  const Pfwl* display = pfwlGamma2725();
  outR = display->inverse(lr);
  outG = display->inverse(lg);
  outB = display->inverse(lb);
}

void VestaLegacyLook::setInputRange(double low, double high) {
  normToneMap_.setInputRange(low, high);
}

}  // namespace CameraImageCore
