#pragma once

#include <cstddef>
#include <functional>

namespace LookFidelity {

class FidelityPicture;

// How far a picture is from the reference, over every sample of the three
// channels, in 16-bit codes, and how far beyond what each sample is allowed.
struct PictureDifference {
  double max = 0.0;
  double p99 = 0.0;
  double mean = 0.0;
  // The largest |difference| less the sample's allowance: at most 0 when
  // every sample keeps within its allowance.
  double over = 0.0;
  // Where that sample is: pixel and channel (0 red to 2 blue).
  int worstX = 0;
  int worstY = 0;
  int worstChannel = 0;

  // allowance gives a sample's (by its index in the picture) allowance.
  // Throws ErrorValue when the sizes differ.
  static PictureDifference between(const FidelityPicture& picture, const FidelityPicture& reference,
                                   const std::function<double(size_t)>& allowance);
};

}  // namespace LookFidelity
