#pragma once

namespace LookFidelity {

class FidelityPicture;

// How far a picture is from the reference, over every sample of the three
// channels, in 16-bit codes.
struct PictureDifference {
  double max = 0.0;
  double p99 = 0.0;
  double mean = 0.0;
  // Where the largest difference is: pixel and channel (0 red to 2 blue).
  int worstX = 0;
  int worstY = 0;
  int worstChannel = 0;

  // Throws ErrorValue when the sizes differ.
  static PictureDifference between(const FidelityPicture& picture, const FidelityPicture& reference);
};

}  // namespace LookFidelity
