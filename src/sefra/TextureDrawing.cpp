// Drawing a texture as a quad, scaled copies and pixel read-back: the members
// of sefra::Texture that draw or read through frame buffers.
#include <GL/glew.h>

#include "base/ErrorValue.h"
#include "base/FloatToInt.h"
#include "base/LogFrontEnds.h"
#include "sefra/Draw.h"
#include "sefra/FrameBuffer.h"
#include "sefra/GlError.h"
#include "sefra/HalfFloat.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedBind.h"
#include "sefra/ScopedMatrix.h"
#include "sefra/Texture.h"

namespace sefra {

namespace {

// Reorders one pixel read as GL_BGRA, so {10, 20, 30, 255} becomes {30, 20, 10, 255}. The two
// arrays must be distinct: in place, the first assignment would destroy the blue value that the
// third one needs.
template <typename T>
void fromBgra(const T (&bgra)[4], T (&rgba)[4]) {
  rgba[0] = bgra[2];
  rgba[1] = bgra[1];
  rgba[2] = bgra[0];
  rgba[3] = bgra[3];
}

// A texture with one colour plane delivers its value in red only, so that value is repeated in the
// other three channels, alpha included. Other plane counts pass unchanged.
template <typename T>
void spreadSinglePlane(int32_t planes, std::array<T, 4>& values) {
  if (planes == 1) values[1] = values[2] = values[3] = values[0];
}

}  // namespace

// Unit -1 skips binding, so the caller must already have the texture bound.
ErrorValue Texture::render(int32_t flipMode, int32_t x, int32_t y) { return render(-1, flipMode, x, y); }

// Draws the quad at the texture's own size. Errors are thrown inside and turned into the returned
// value here, so callers see no ErrorValue exception from a failed bind, unbind or GL check.
ErrorValue Texture::render(int32_t unit, int32_t flipMode, int32_t x, int32_t y) {
  ErrorValue result;
  try {
    if (unit >= 0) {
      ErrorValue bound = bind(unit);
      if (bound.isError) throw bound;
    }
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    // Rectangle textures are addressed in texels, other targets in 0 to 1. A 640 x 480 rectangle
    // texture therefore spans s 0 to 640 and t 0 to 480.
    const bool rectangle = getTarget() == GL_TEXTURE_RECTANGLE_ARB;
    int32_t sLeft = 0;
    int32_t sRight = rectangle ? width : 1;
    int32_t tTop = rectangle ? height : 1;
    int32_t tBottom = 0;
    // Mode 1 mirrors left to right, 2 top to bottom, 3 does both; other values leave the picture
    // as it is.
    if (flipMode == 1 || flipMode == 3) std::swap(sLeft, sRight);
    if (flipMode == 2 || flipMode == 3) std::swap(tTop, tBottom);
    draw::texturedQuad(x, x + width, -y, height - y, sLeft, sRight, tTop, tBottom);
    if (unit >= 0) {
      ErrorValue unbound = unbind();
      if (unbound.isError) throw unbound;
    }
    checkGlError();
  } catch (const ErrorValue& error) {
    result = error;
    result.append("Error rendering texture.");
  }
  return result;
}

ErrorValue Texture::renderStretched(int32_t unit, float targetWidth, float targetHeight, int32_t flipMode, int32_t x,
                                    int32_t y) {
  glMatrixMode(GL_MODELVIEW);
  scoped_matrix matrix;
  // render() draws at texture size, so the scale is target over source: 960 wanted from 1920 gives
  // 0.5. The x and y offsets passed on below are scaled by it too.
  glScaled(static_cast<double>(targetWidth) / getWidth(), static_cast<double>(targetHeight) / getHeight(), 1.0);
  ErrorValue result = render(unit, flipMode, x, y);
  result.append("Error stretching image.");
  return result;
}

// Takes its source rectangle in texels, which suits a rectangle texture, and draws it unscaled
// with its corner moved to x, y.
ErrorValue Texture::renderPart(int32_t unit, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY, int32_t width,
                               int32_t height) {
  scoped_bind bound(this, unit);
  scoped_matrix matrix;
  glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
  // sourceY counts down from the top while t counts up. With a texture height of 100, sourceY 10
  // and height 20, t runs from 90 to 70.
  const int32_t top = getHeight() - sourceY;
  draw::texturedQuad(0, width, 0, height, sourceX, sourceX + width, top, top - height);
  return ErrorValue();
}

ErrorValue Texture::renderPointGrid(int32_t unit, int32_t step) {
  ErrorValue result;
  if (getTarget() != GL_TEXTURE_RECTANGLE_ARB) {
    result.set("Only rectangle texures are currently supported.");
  } else {
    scoped_bind bound(this, unit);
    // The grid object sits in the shared storage, so all copies of this texture use the same one.
    result = getStorage()->mPointGrid.render(getWidth(), getHeight(), step);
  }
  result.append("Error rendering texture point grid.");
  return result;
}

Texture Texture::copyTo() { return copyTo(getWidth(), getHeight()); }

// Renders this texture into a new one of the given size. No error is returned, so callers must
// check that the result was created.
Texture Texture::copyTo(int32_t width, int32_t height) {
  Texture copy(mGpu);
  if (copy.createLike(width, height, *this).isError) return copy;
  ErrorValue drawn;
  {
    scoped_bind target(copy.getFrameBuffer(false));
    drawn = renderStretched(0, static_cast<float>(width), static_cast<float>(height), 0, 0, 0);
  }
  // A copy whose drawing failed holds no picture: hand out an uncreated texture.
  if (drawn.isError) return Texture(mGpu);
  return copy;
}

// Reads one pixel straight from this texture, without a drawing step that could alter its values.
// The buffer behind values must hold four samples of the given type.
void Texture::readOwnFrameBuffer(int32_t x, int32_t y, uint32_t type, void* values) {
  scoped_bind target(getFrameBuffer(false));
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glReadPixels(x, y, 1, 1, GL_BGRA, type, values);
}

// Draws the wanted texel into a temporary 1 x 1 texture and reads that back, for formats not read
// directly. Failure to create it is thrown, so callers need a catch.
void Texture::readThroughCopy(int32_t x, int32_t y, uint32_t type, void* values) {
  Texture texel(mGpu);
  ErrorValue created = texel.create(1, 1, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                    GL_CLAMP_TO_EDGE);
  if (created.isError) throw created;
  scoped_bind target(texel.getFrameBuffer(false));
  scoped_bind source(this, 0);
  // The texel replaces the fragment whatever the current colour, blending or
  // texture environment.
  scoped_attrib state(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
  glDisable(GL_BLEND);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  static const int32_t kCorners[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
  glBegin(GL_QUADS);
  // All four corners carry the same texture coordinate, so the single covered pixel samples just
  // that position.
  for (const auto& corner : kCorners) {
    glTexCoord2i(x, y);
    glVertex2i(corner[0], corner[1]);
  }
  glEnd();
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glReadPixels(0, 0, 1, 1, GL_BGRA, type, values);
}

// Four-plane 32-bit floats are read directly and truncated to integers. Other formats, half floats
// included, are read as 16-bit codes, where 1.0 gives 65535. Errors are only logged; if the read
// itself fails, the result is all zeros.
std::array<int32_t, 4> Texture::getPixel(int32_t x, int32_t y) {
  std::array<int32_t, 4> rgba{};
  scoped_attrib pixelMode(GL_PIXEL_MODE_BIT);
  try {
    if (getInternalFormat().get() == GL_RGBA32F_ARB) {
      float bgra[4] = {};
      readOwnFrameBuffer(x, y, GL_FLOAT, bgra);
      float ordered[4];
      fromBgra(bgra, ordered);
      for (int i = 0; i < 4; ++i) rgba[i] = Kova::truncateToInt32(ordered[i]);
    } else {
      uint16_t bgra[4] = {};
      readThroughCopy(x, y, GL_UNSIGNED_SHORT, bgra);
      uint16_t ordered[4];
      fromBgra(bgra, ordered);
      for (int i = 0; i < 4; ++i) rgba[i] = ordered[i];
    }
    spreadSinglePlane(getColorPlanes(), rgba);
    checkGlError();
  } catch (const ErrorValue& error) {
    logError("[sefra::Gpu] Error in getPixel: %s", error.message.c_str());
  }
  return rgba;
}

// Unlike getPixel, this keeps fractions: 32-bit RGBA and the half-float RGB and RGBA formats are
// read directly, the remaining ones through the 1 x 1 copy. Errors are logged, not returned.
std::array<float, 4> Texture::getPixelFloatingPoint(int32_t x, int32_t y) {
  std::array<float, 4> rgba{};
  scoped_attrib pixelMode(GL_PIXEL_MODE_BIT);
  try {
    const int internal = getInternalFormat().get();
    float ordered[4] = {};
    if (internal == GL_RGBA32F_ARB) {
      float bgra[4] = {};
      readOwnFrameBuffer(x, y, GL_FLOAT, bgra);
      fromBgra(bgra, ordered);
    } else if (internal == GL_RGBA16F_ARB || internal == GL_RGB16F_ARB) {
      // Read as halves whatever the external type, which sizes the values.
      uint16_t bgra[4] = {};
      readOwnFrameBuffer(x, y, GL_HALF_FLOAT_ARB, bgra);
      uint16_t halves[4];
      fromBgra(bgra, halves);
      for (int i = 0; i < 4; ++i) ordered[i] = halfToFloat(halves[i]);
    } else {
      float bgra[4] = {};
      readThroughCopy(x, y, GL_FLOAT, bgra);
      fromBgra(bgra, ordered);
    }
    // The result is filled only after a branch has finished, so an exception from a read leaves it
    // at zero.
    for (int i = 0; i < 4; ++i) rgba[i] = ordered[i];
    spreadSinglePlane(getColorPlanes(), rgba);
    checkGlError();
  } catch (const ErrorValue& error) {
    logError("[sefra::Gpu] Error in getPixelFloatingPoint: %s", error.message.c_str());
  }
  return rgba;
}

}  // namespace sefra
