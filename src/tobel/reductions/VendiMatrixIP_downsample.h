#pragma once

// Reductions of 16-bit planes and three-colour images with polyphase kernels
// made from a sampled filter, run by the kernel library (its current library
// id picks the reference arithmetic for id 0, a vector set otherwise); a
// nearest-neighbour reduction; an eight-phase filter that keeps the size.
//
// The destination comes first. Failures are returned and every check runs
// before a pixel of the output plane is written; a three-colour call keeps
// the planes finished before a failing one. Two of these calls must not run at the same time: the kernel
// library's temporary buffer and state are process-wide.
//
// On the vector path the caller provides the extra lines and padding pixels
// the kernel library's size query asks for, on both planes; the output block
// the kernels write fills those padding pixels.

class ErrorValue;

namespace Tobel {

template <class T>
class matrix;
template <class T>
class img;
template <class T>
class VendiRGBImg;
struct DownsampleFilter;

// cycle: 4 (4:3), 8 (8:3) or 81 (8:3 with every output moved by 4/3 pixel).
ErrorValue downsample_N_3(int cycle, matrix<unsigned short>& out, const matrix<unsigned short>& in,
                          const DownsampleFilter& filter);
ErrorValue downsample_4_3(matrix<unsigned short>& out, const matrix<unsigned short>& in,
                          const DownsampleFilter& filter);
ErrorValue downsample_8_3(matrix<unsigned short>& out, const matrix<unsigned short>& in,
                          const DownsampleFilter& filter);
ErrorValue downsample_Proxy(matrix<unsigned short>& out, const matrix<unsigned short>& in,
                            const DownsampleFilter& filter);
// The first and last output lines and columns take the first and last input
// ones; a single output line or column takes line or column 0.
ErrorValue downsample_NN(matrix<unsigned short>& out, const matrix<unsigned short>& in);
ErrorValue Filter_8_8(matrix<unsigned short>& out, const matrix<unsigned short>& in, const DownsampleFilter& filter);

// Per colour plane R, G, B with filters[0], [1], [2]; images need 3 planes.
ErrorValue FilterRGB_8_8(img<unsigned short>& out, const img<unsigned short>& in, const DownsampleFilter filters[3]);
ErrorValue downsampleRGB_4_3(img<unsigned short>& out, const img<unsigned short>& in,
                             const DownsampleFilter filters[3]);
ErrorValue downsampleRGB_8_3(img<unsigned short>& out, const img<unsigned short>& in,
                             const DownsampleFilter filters[3]);
ErrorValue downsampleRGB_NN(img<unsigned short>& out, const img<unsigned short>& in);
ErrorValue downsampleRGB_Proxy(img<unsigned short>& out, const img<unsigned short>& in,
                               const DownsampleFilter filters[3]);

ErrorValue FilterRGB_8_8(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in,
                         const DownsampleFilter filters[3]);
ErrorValue downsampleRGB_4_3(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in,
                             const DownsampleFilter filters[3]);
ErrorValue downsampleRGB_8_3(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in,
                             const DownsampleFilter filters[3]);
ErrorValue downsampleRGB_NN(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in);
ErrorValue downsampleRGB_Proxy(VendiRGBImg<unsigned short>& out, const VendiRGBImg<unsigned short>& in,
                               const DownsampleFilter filters[3]);

}  // namespace Tobel
