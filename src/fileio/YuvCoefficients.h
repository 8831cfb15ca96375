#pragma once

namespace Kova::Trelo {

// Luma weights and chroma scales of a YCbCr encoding:
// Cb = (B - Y) * cbScale, Cr = (R - Y) * crScale.
struct YuvCoefficients {
  double kr = 0;
  double kg = 0;
  double kb = 0;
  double cbScale = 0;
  double crScale = 0;

  void setRec709();
  void setSmpte240M();
  // Scales computed as 0.5 / (1 - kb) and 0.5 / (1 - kr).
  void setFromWeights(double kr, double kg, double kb);
  // The weights become 0; the scales stay.
  void clear();
  // The largest error of a round trip through Y over an n x n x n grid of
  // RGB values in 0..1; 0 for n below 1.
  double maxRoundTripError(int n) const;
};

}  // namespace Kova::Trelo
