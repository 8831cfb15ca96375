#pragma once

// The caller's pixel buffer and the four-character codes that name its
// format, for the decoder's destination and the encoder's source.

#include <cstdint>

// pixelFormat is a four-character code with its first character in the most
// significant byte (see proResFourCC).
struct ProResPixelBuffer {
  void* base;
  int32_t rowBytes;
  uint32_t pixelFormat;
  int32_t width;
  int32_t height;
};

constexpr uint32_t proResFourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}

// Besides the QuickTime formats: red, green, blue as 16-bit values in the
// machine's byte order, 6 bytes a pixel, without alpha: the rows a viewer's
// RGB texture takes as they are.
constexpr uint32_t kProResRgb48 = proResFourCC("rg48");
// The same with a fourth value of 65535 after each pixel, 8 bytes a pixel
// (the frame's own alpha is not kept): the rows an RGBA texture takes as
// they are, which a software OpenGL stores without repacking them.
constexpr uint32_t kProResRgba64 = proResFourCC("rg64");
