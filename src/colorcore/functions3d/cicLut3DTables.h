#pragma once

#include <cstdint>

namespace CameraImageCore {

// Operations on 16-bit N x N x N lattices (red slowest, blue fastest; planar
// or interleaved). Sizes outside 3..65 are CicSignal 3.

// The 17-point lattice of every second point of a 33-point one.
void reduce3DLut33To17(int n, const uint16_t* in, int planar, uint16_t* out);
// Both bytes of every value exchanged.
void swap3DLut16(int n, const uint16_t* in, uint16_t* out);
// count values of the Rec. 709 luminance of the grey axis, interpolated
// linearly between grey lattice points; values in lut are divided by
// lutScale, results scaled by outScale.
void greyLuminanceCurve16(int n, const uint16_t* lut, int planar, double lutScale, int count,
                          uint16_t* out, double outScale);
// Position 0..1 of v in an ascending table of count values, interpolated
// between the two entries around it.
double tablePosition(double v, int count, const uint16_t* table);

}  // namespace CameraImageCore
