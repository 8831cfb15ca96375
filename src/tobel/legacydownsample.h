#pragma once

#include <cstdint>

namespace Tobel {

template <class T>
class VendiRGBImg;
struct DownsampleFilter;

// The older 4:3 reduction of an RGB image without the kernel library: the
// planes are interleaved, filtered with 16-tap fixed-point polyphase kernels
// (lines, then columns; output 3g + p from the 16 inputs from 4g + p) and
// copied back into the top-left corner of dst, as far as dst and the result
// overlap. A w x h source gives 3 x ((w - 15) / 4) by 3 x ((h - 15) / 4)
// pixels. The shifts of filters 0 and 2 are applied, filter 1 is used as it
// is. False after a logged failure (dst unchanged), true otherwise, also
// when the result is empty.
bool downsampleRGB_4_3_old(VendiRGBImg<unsigned short>& dst, const VendiRGBImg<unsigned short>& src,
                           const DownsampleFilter filters[3]);

// The filter step on interleaved RGB samples, line after line without
// padding: kernel p + 3c of the horizontal set a and the vertical set b serves
// phase p of channel c. The result replaces the input at the start of buffer;
// width and lines become the result's. -1 (logged) when the work buffer
// cannot be allocated, 0 otherwise.
int downsampleInterleaved_4_3(uint16_t* buffer, int64_t& width, int64_t& lines, const float a[9][16],
                              const float b[9][16]);

// The sinc interpolation of 16 samples at x.
double sincInterpolate16(double x, const double c[16]);

}  // namespace Tobel
