/*
 * Describes pixels in host memory by a GL format and a GL type, either chosen from plane and bit
 * counts or set directly. Sizes and names come from two small tables searched by GL value, with a
 * shared fallback entry for values not listed.
 */
#include "sefra/TextureExternalFormat.h"

#include <GL/glew.h>

#include "base/ErrorValue.h"
#include "sefra/TextureInternalFormat.h"

namespace {

struct NamedSize {
  uint32_t value;
  int size;
  const char* name;
};

const NamedSize kFormats[] = {
    {GL_RED, 1, "R"},         {GL_GREEN, 1, "G"},     {GL_BLUE, 1, "B"},
    {GL_RGB, 3, "RGB"},       {GL_RGBA, 4, "RGBA"},   {GL_LUMINANCE, 1, "Luminance"},
    {GL_BGRA, 4, "BGRA"},
};

const NamedSize kTypes[] = {
    {GL_UNSIGNED_BYTE, 1, "unsigned byte"}, {GL_UNSIGNED_SHORT, 2, "unsigned short"},
    {GL_UNSIGNED_INT, 4, "unsigned int"},   {GL_FLOAT, 4, "float"},
    {GL_HALF_FLOAT_ARB, 2, "half float"},   {GL_DOUBLE, 8, "double"},
};

// Size 1 keeps the product in getBytesPerPixel from becoming zero when the format or type is not
// listed.
const NamedSize kUnknown = {0, 1, "Unknown"};

template <size_t N>
const NamedSize& lookUp(const NamedSize (&table)[N], uint32_t value) {
  for (const NamedSize& entry : table) {
    if (entry.value == value) return entry;
  }
  return kUnknown;
}

}  // namespace

// Ten bits round up to 2 bytes and give unsigned short; 32 bits give float, not unsigned int.
// Format and type are decided separately, so after a failure one may be new while the other keeps
// its old value.
ErrorValue sefraTextureExternalFormat::choose(int colorPlanes, int bitsPerColor) {
  ErrorValue result;
  const int bytes = bytesPerColor(bitsPerColor);
  if (colorPlanes == 1 || colorPlanes == 3 || colorPlanes == 4) {
    mFormat = colorPlanes == 1 ? GL_RED : colorPlanes == 3 ? GL_RGB : GL_RGBA;
  } else {
    result.set("Unhandled color plane count (color planes: %d, bytes per color: %d)", colorPlanes, bytes);
  }
  if (bytes == 3) {
    // Reported in place of a plane-count failure.
    result.set("Unhandled bytes per color (color planes: %d, bytes per color: %d)", colorPlanes, bytes);
  } else {
    mType = bytes == 1 ? GL_UNSIGNED_BYTE : bytes == 2 ? GL_UNSIGNED_SHORT : GL_FLOAT;
  }
  result.append("Error choosing external pixel format.");
  return result;
}

ErrorValue sefraTextureExternalFormat::set(uint32_t glFormat, uint32_t glType) {
  mFormat = glFormat;
  mType = glType;
  return ErrorValue();
}

int sefraTextureExternalFormat::getBytesPerPixel() const {
  // Samples per pixel times bytes per sample: GL_RGBA with GL_UNSIGNED_SHORT is 4 * 2 = 8.
  return lookUp(kFormats, mFormat).size * lookUp(kTypes, mType).size;
}

std::string sefraTextureExternalFormat::getFormatName() const { return lookUp(kFormats, mFormat).name; }

std::string sefraTextureExternalFormat::getTypeName() const { return lookUp(kTypes, mType).name; }
