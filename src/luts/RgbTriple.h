#pragma once

// One lattice point of a colour 3D LUT: the red, green and blue output values.
template <typename C>
struct RgbTriple {
  using Component = C;
  C r = 0;
  C g = 0;
  C b = 0;
};
