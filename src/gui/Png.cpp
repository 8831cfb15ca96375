/*
 * Loads PNG images into rectangle textures and draws them whole, in part, rotated or as nine
 * stretched patches. Loading at once and loading on use both end in decode, which runs PngDecoder,
 * uploads its pixels to a new texture and replaces mTexture only when that worked. Bytes kept for
 * later wait in mPending until a getter, an assignment or a drawing call needs the texture.
 * Drawing a part turns source positions counted from the image's top into texture rows counted
 * from the bottom.
 */
#include "gui/Png.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "gui/PngDecoder.h"
#include "sefra/Draw.h"
#include "sefra/GlError.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedBind.h"
#include "sefra/ScopedMatrix.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"

namespace Gui {

namespace {

// A limit that is not positive becomes 1, so the decoder then refuses any image larger than 1 x 1.
uint32_t rectangleTextureLimit() {
  const int32_t limit = sefra::draw::maxRectangleTextureSize();
  return limit > 0 ? static_cast<uint32_t>(limit) : 1u;
}

}  // namespace

Png::Png(Object* parent) : Object(parent, -1), mTexture(getGpu()) { mName = "Png"; }

Png::~Png() = default;

// The other image's waiting bytes are decoded first, since only the texture is taken over and not
// mPending. This image's own waiting bytes are dropped, or the next use would decode them over the
// shared texture. Parent, name and position stay as they are.
Png& Png::operator=(const Png& other) {
  other.decodePending();
  mPending = Pending();
  mTexture = other.mTexture;
  return *this;
}

bool Png::isValid() const {
  decodePending();
  return mTexture.isCreated();
}

sefra::Texture Png::getTexture() const {
  decodePending();
  return mTexture;
}

// Hides Object::getWidth, which is not virtual: a call through an Object pointer returns mWidth,
// not the width of the texture.
int Png::getWidth() const {
  decodePending();
  return mTexture.getWidth();
}

int Png::getHeight() const {
  decodePending();
  return mTexture.getHeight();
}

void Png::loadMemoryOnUse(const unsigned char* bytes, int count, bool keepRowOrder) {
  mPending = Pending{bytes, count, keepRowOrder};
}

void Png::decodePending() const {
  if (!mPending.bytes) return;
  const Pending pending = mPending;
  // Cleared before decoding, so an image that fails is tried and logged once and not again at
  // every use.
  mPending = Pending();
  // The first use may come in the middle of someone's drawing: making the
  // texture leaves the bindings it found.
  sefra::scoped_attrib textures(sefra::kAttribTexture | sefra::kAttribEnable);
  try {
    decode(pending.bytes, pending.count, pending.keepRowOrder);
  } catch (const ErrorValue& error) {
    logError("Png: %s", error.message.c_str());
  }
}

void Png::loadMemory(const unsigned char* bytes, int count, bool keepRowOrder) {
  mPending = Pending();
  decode(bytes, count, keepRowOrder);
}

// The new texture is built in a local, so a throw at any step leaves the earlier one in place. A
// negative count becomes 0, which the decoder refuses.
void Png::decode(const unsigned char* bytes, int count, bool keepRowOrder) const {
  PngDecoder decoder(rectangleTextureLimit());
  decoder.decode(bytes, count > 0 ? static_cast<size_t>(count) : 0, keepRowOrder);
  sefraTextureInternalFormat internalFormat;
  throwOnError(internalFormat.choose(4, 8));
  sefraTextureExternalFormat externalFormat;
  throwOnError(externalFormat.choose(decoder.colorPlanes(), 8));
  sefra::Texture texture(getGpu());
  ErrorValue result = texture.create(static_cast<int32_t>(decoder.width()), static_cast<int32_t>(decoder.height()),
                                     internalFormat, externalFormat, sefra::kTextureRectangle, sefra::kFilterLinear,
                                     sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
  if (!result.isError) result = texture.upload(decoder.pixels().data());
  if (result.isError) throw result.append("Creating texture for png failed.");
  sefra::checkGlError();
  mTexture = texture;
}

void Png::loadFile(const char* path, bool keepRowOrder) {
  FILE* file = std::fopen(path, "rb");
  if (!file) throw ErrorValue("Could not load Png '%s': %s", path, std::strerror(errno));
  struct stat status {};
  if (fstat(fileno(file), &status) != 0) {
    const int error = errno;
    std::fclose(file);
    throw ErrorValue("Could not stat Png '%s': %s", path, std::strerror(error));
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(status.st_size));
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
  const int error = errno;
  std::fclose(file);
  if (read != bytes.size()) throw ErrorValue("Could not load Png '%s': %s", path, std::strerror(error));
  // Decodes at once, as the buffer ends with this method; loadMemoryOnUse would keep a pointer
  // into it.
  loadMemory(bytes.data(), static_cast<int>(bytes.size()), keepRowOrder);
}

void Png::draw() {
  decodePending();
  sefra::scoped_attrib attributes(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  sefra::draw::enableAlphaBlending();
  mTexture.render(0, 0, 0, 0);
}

void Png::drawAt(int x, int y) {
  sefra::scoped_matrix matrix;
  sefra::draw::translate(static_cast<float>(x), static_cast<float>(y));
  draw();
}

void Png::drawRotated(int x, int y, float angle) {
  sefra::scoped_matrix matrix;
  sefra::draw::filterTexture2DLinearly();
  const int halfWidth = getWidth() / 2;
  const int halfHeight = getHeight() / 2;
  // Turns the image about its centre: a 40 x 20 image at (100, 50) has its origin moved to (120,
  // 60), is rotated there and shifted back by (-20, -10).
  sefra::draw::translate(static_cast<float>(x + halfWidth), static_cast<float>(y + halfHeight));
  sefra::draw::rotate(angle);
  sefra::draw::translate(static_cast<float>(-halfWidth), static_cast<float>(-halfHeight));
  draw();
}

void Png::drawPart(int sx, int sy, int w, int h) { drawPartScaled(w, h, sx, sy, w, h); }

void Png::drawPartScaled(int dw, int dh, int sx, int sy, int sw, int sh) {
  // Comes before the bind, since decoding replaces mTexture.
  decodePending();
  sefra::scoped_bind bind(&mTexture, 0);
  sefra::draw::enableAlphaBlending();
  const int height = getHeight();
  // Rows are stored bottom-up, so with height 64 the part at sy 10 with sh 20 runs from texture
  // row 54 down to 34.
  sefra::draw::texturedQuad(0, dw, 0, dh, sx, sx + sw, height - sy, height - sy - sh);
}

void Png::drawPartAt(int x, int y, int sx, int sy, int w, int h) {
  sefra::scoped_matrix matrix;
  sefra::draw::translate(static_cast<float>(x), static_cast<float>(y));
  drawPartScaled(w, h, sx, sy, w, h);
}

// The nine parts go in one draw: software OpenGL spends more on each draw
// than on a button's few pixels.
void Png::drawNinePatch(int x, int y, int dw, int dh, int sx, int sy, int sw, int sh, int left, int right, int top,
                        int bottom) {
  sefra::scoped_matrix matrix;
  sefra::draw::translate(static_cast<float>(x), static_cast<float>(y));
  if (left <= 0 && right <= 0 && top <= 0 && bottom <= 0) {
    drawPartScaled(dw, dh, sx, sy, sw, sh);
    return;
  }
  // Middle sizes in the target and the source: with dw 100, sw 20 and borders of 5, 10 source
  // columns stretch over 90. dw and dh must reach the sum of their borders, or the middle turns
  // negative.
  const int mw = dw - left - right;
  const int mh = dh - top - bottom;
  const int smw = sw - left - right;
  const int smh = sh - top - bottom;
  const int rx = sx + sw - right;
  const int by = sy + sh - bottom;
  decodePending();
  sefra::scoped_bind bind(&mTexture, 0);
  sefra::draw::enableAlphaBlending();
  const int height = getHeight();
  // A part of w x h at (px, py) showing the source's psw x psh at (psx, psy).
  const auto part = [height](int px, int py, int w, int h, int psx, int psy, int psw, int psh) {
    sefra::draw::texturedQuadCorners(px, px + w, py, py + h, psx, psx + psw, height - psy, height - psy - psh);
  };
  sefra::draw::beginQuads();
  part(0, 0, left, top, sx, sy, left, top);
  part(left, 0, mw, top, sx + left, sy, smw, top);
  part(dw - right, 0, right, top, rx, sy, right, top);
  part(0, top, left, mh, sx, sy + top, left, smh);
  part(left, top, mw, mh, sx + left, sy + top, smw, smh);
  part(dw - right, top, right, mh, rx, sy + top, right, smh);
  part(0, dh - bottom, left, bottom, sx, by, left, bottom);
  part(left, dh - bottom, mw, bottom, sx + left, by, smw, bottom);
  part(dw - right, dh - bottom, right, bottom, rx, by, right, bottom);
  sefra::draw::endQuads();
}

}  // namespace Gui
