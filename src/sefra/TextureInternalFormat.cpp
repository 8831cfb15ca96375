/*
 * Maps plane and bit counts to a GL internal format and answers questions about formats from one
 * table. The object stores the format with its plane count and float flag, while size and name are
 * looked up on each request. A format missing from the table is still stored, but is described by
 * the fallback entry.
 */
#include "sefra/TextureInternalFormat.h"

#include <GL/glew.h>

#include <cmath>

#include "base/ErrorValue.h"

namespace {

struct InternalFormatInfo {
  int format;
  int planes;
  bool isFloat;
  int bytesPerPixel;
  const char* name;
};

const InternalFormatInfo kInternalFormats[] = {
    {GL_RED, 1, false, 1, "1-Channel 8-Bit int"},
    {GL_INTENSITY8, 1, false, 1, "Intensity 8-Bit int"},
    {GL_INTENSITY16, 1, false, 2, "Intensity 16-Bit int"},
    {GL_R16, 1, false, 2, "1-Channel 16-Bit int"},
    {GL_RGB8, 3, false, 3, "RGB 8-Bit int"},
    {GL_RGB16, 3, false, 6, "RGB 16-Bit int"},
    {GL_RGBA8, 4, false, 4, "RGBA 8-Bit int"},
    {GL_RGBA16, 4, false, 8, "RGBA 16-Bit int"},
    {GL_RGBA32F_ARB, 4, true, 16, "RGBA 32-Bit float"},
    {GL_RGB32F_ARB, 3, true, 12, "RGB 32-Bit float"},
    {GL_INTENSITY32F_ARB, 1, true, 4, "Intensity 32-Bit float"},
    {GL_LUMINANCE32F_ARB, 1, true, 4, "Luminance 32-Bit float"},
    {GL_RGBA16F_ARB, 4, true, 8, "RGBA 16-Bit float"},
    {GL_RGB16F_ARB, 3, true, 6, "RGB 16-Bit float"},
    {GL_LUMINANCE16F_ARB, 1, true, 2, "Luminance 16-Bit float"},
};

// Returned for formats not in the table, including the initial 0: no planes, not float, one byte
// per pixel.
const InternalFormatInfo kUnknownInternalFormat = {0, 0, false, 1, "Unknown"};

const InternalFormatInfo& internalFormatInfo(int format) {
  for (const InternalFormatInfo& info : kInternalFormats) {
    if (info.format == format) return info;
  }
  return kUnknownInternalFormat;
}

// Formats by colour planes (1, 3, 4) and bytes per colour (1, 2, 4).
int formatFor(int planes, int bytes) {
  // Any count other than 1 or 2 lands in the 4-byte column, so choose() must reject 3 before
  // calling.
  const int byteColumn = bytes == 1 ? 0 : bytes == 2 ? 1 : 2;
  // The 4-byte column holds floating-point formats, the other two integer ones. Half floats do not
  // appear, so they can be selected only through set().
  static const int table[3][3] = {{GL_RED, GL_R16, GL_LUMINANCE32F_ARB},
                                  {GL_RGB8, GL_RGB16, GL_RGB32F_ARB},
                                  {GL_RGBA8, GL_RGBA16, GL_RGBA32F_ARB}};
  const int planeRow = planes == 1 ? 0 : planes == 3 ? 1 : 2;
  return table[planeRow][byteColumn];
}

}  // namespace

int bytesPerColor(int bitsPerColor) {
  // Rounding up gives 10 bits 2 bytes and 17 bits 3; zero or negative counts end at 1.
  const int bytes = static_cast<int>(std::ceil(static_cast<float>(bitsPerColor) * 0.125f));
  if (bytes >= 4) return 4;
  if (bytes <= 1) return 1;
  return bytes;
}

// Three planes at 12 bits round up to 2 bytes and give GL_RGB16. On failure the previous format
// stays, yet the new plane count has already been stored.
ErrorValue sefraTextureInternalFormat::choose(int colorPlanes, int bitsPerColor) {
  ErrorValue result;
  const int bytes = bytesPerColor(bitsPerColor);
  mColorPlanes = colorPlanes;
  if (colorPlanes != 1 && colorPlanes != 3 && colorPlanes != 4) {
    result.set("Unhandled color plane count (color planes: %d, bytes per color: %d)", colorPlanes, bytes);
  } else if (bytes == 3) {
    result.set("Unhandled bytes per color (color planes: %d, bytes per color: %d)", colorPlanes, bytes);
  } else {
    mFormat = formatFor(colorPlanes, bytes);
  }
  // Derived from the stored format rather than the bit count, so after a failure it still matches
  // the format that was kept.
  mFloat = isFloatFormat(mFormat);
  result.append("Error choosing internal pixel format.");
  return result;
}

ErrorValue sefraTextureInternalFormat::set(int glInternalFormat) {
  mFormat = glInternalFormat;
  const InternalFormatInfo& info = internalFormatInfo(glInternalFormat);
  mColorPlanes = info.planes;
  mFloat = info.isFloat;
  return ErrorValue();
}

int sefraTextureInternalFormat::getBytesPerPixel() const { return internalFormatInfo(mFormat).bytesPerPixel; }

std::string sefraTextureInternalFormat::getName() const { return internalFormatInfo(mFormat).name; }

bool sefraTextureInternalFormat::isFloatFormat(int glInternalFormat) {
  return internalFormatInfo(glInternalFormat).isFloat;
}
