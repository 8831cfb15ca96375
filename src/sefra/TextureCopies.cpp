/*
 * Copies pixels between planar CPU images and the interleaved samples of a mapped texture. Each
 * copy checks the element type, the channel combination and the plane sizes before it maps, then
 * moves the samples and unmaps, with the GPU object's mutex held from before the mapping until
 * after the unmapping. Uploads and read-backs are templates over the sample type, and the public
 * functions pick the type, its error text and, where needed, a conversion. A refused copy leaves
 * its destination untouched.
 */
#include "sefra/TextureCopies.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/ErrorValue.h"
#include "sefra/Gpu.h"
#include "sefra/Texture.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/sefraMemoryManager.h"
#include "tobel/img.h"

namespace {

// The external data type a copy needs, with its refusal of another (%s:
// the texture's type).
struct TypeNeed {
  uint32_t type;
  const char* refusal;
};

constexpr TypeNeed kTextureToU16{
    sefra::kTypeUnsignedShort,
    "Invalid texture type %s for copying texture into U16 image, requires GL_UNSIGNED_SHORT"};
constexpr TypeNeed kTextureToHalf{
    sefra::kTypeHalfFloat, "Invalid texture type %s for copying texture into half float image, requires GL_HALF_FLOAT"};
constexpr TypeNeed kTextureToU8{
    sefra::kTypeUnsignedByte,
    "Invalid texture type %s for copying texture into U8 float image, requires GL_UNSIGNED_BYTE"};
constexpr TypeNeed kU16ToTexture{
    sefra::kTypeUnsignedShort,
    "Invalid texture type %s for copying U16 image into texture, requires GL_UNSIGNED_SHORT"};
constexpr TypeNeed kHalfToTexture{
    sefra::kTypeHalfFloat, "Invalid texture type %s for copying half float image into texture, requires GL_HALF_FLOAT"};
constexpr TypeNeed kHalfTextureToImage{
    sefra::kTypeHalfFloat, "Invalid texture type %s for copying half float texture into image, requires GL_HALF_FLOAT"};

// Compares the type of the texture's external format, which is the layout the mapped memory is
// read and written in.
ErrorValue checkType(const sefra::Texture& texture, const TypeNeed& need) {
  const sefraTextureExternalFormat& external = texture.getExternalFormat();
  if (external.getType() == need.type) return ErrorValue();
  return ErrorValue(need.refusal, external.getTypeName().c_str());
}

// Keeps the texture mapped for one copy; the copy ends with finish(), which
// unmaps and returns the unmapping's result.
class Mapping {
 public:
  // The mode is 1 for uploads and 0 for read-backs and must be the same for map and unmap. When
  // mapping fails, mapped stays false and the caller returns result.
  Mapping(sefra::Texture& texture, int32_t mode) : texture(texture), mode(mode) {
    result = texture.getGpu()->getMemoryManager()->map(texture, &data, mode);
    mapped = !result.isError;
  }
  // Covers a scope left without finish, such as by an exception; the unmapping's result is then
  // dropped.
  ~Mapping() {
    if (mapped) texture.getGpu()->getMemoryManager()->unmap(texture, mode);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  ErrorValue finish() {
    // Cleared first, so that the destructor does not unmap a second time.
    mapped = false;
    return texture.getGpu()->getMemoryManager()->unmap(texture, mode);
  }

  sefra::Texture& texture;
  int32_t mode;
  void* data = nullptr;
  bool mapped = false;
  ErrorValue result;
};

// Every plane a copy touches must cover the texture, so that no row is read
// or written past the end of a plane.
template <class T>
ErrorValue checkPlanesCover(const Tobel::img<T>& image, int32_t planes, const sefra::Texture& texture) {
  for (int32_t k = 0; k < planes; ++k) {
    const Tobel::matrix<T>& plane = image[k];
    // A larger plane is accepted; the copy then uses its first rows and columns.
    if (plane.aoi().dx < texture.getWidth() || plane.aoi().dy < texture.getHeight())
      return ErrorValue("Image plane %d of %dx%d does not cover the texture of %dx%d", k, plane.aoi().dx,
                        plane.aoi().dy, texture.getWidth(), texture.getHeight());
  }
  return ErrorValue();
}

bool rowsAreTight(int32_t lineBytes, int32_t width, size_t sampleSize) {
  // 100 samples of 2 bytes are tight at a line length of 200 bytes but not at 256, where each row
  // ends in padding.
  return static_cast<size_t>(lineBytes) == static_cast<size_t>(width) * sampleSize;
}

// Planes the upload reads for a texture of c channels, 0 for a combination it refuses.
int32_t uploadPlanes(int32_t p, int32_t c) {
  // A one-channel texture takes the first plane of an image with any number of planes.
  if (c == 1) return 1;
  if (c == 3 && p == 3) return 3;
  // The fourth channel has no plane and is filled with the alpha value.
  if (c == 4 && p == 3) return 3;
  // Planes past the fourth are ignored.
  if (c == 4 && p >= 4) return 4;
  return 0;
}

// Planes the read-back writes, 0 for a combination it refuses.
int32_t readBackPlanes(int32_t p, int32_t c) {
  // From a four-channel texture a one-plane image receives just the first channel.
  if (p == 1 && (c == 1 || c == 4)) return 1;
  // The alpha of a four-channel texture is dropped here.
  if (p == 3 && (c == 3 || c == 4)) return 3;
  if (p >= 4 && c == 4) return 4;
  return 0;
}

// Weaves the planes into pixels of c samples, with channels beyond the given planes set to alpha:
// 3 planes and c = 4 give three image samples and alpha. At most 4 planes fit the row table, which
// uploadPlanes ensures.
template <class T>
void fillInterleaved(const Tobel::img<T>& image, int32_t planes, T alpha, T* out, int32_t width, int32_t height,
                     int32_t c) {
  for (int32_t y = 0; y < height; ++y) {
    const T* rows[4] = {};
    for (int32_t k = 0; k < planes; ++k) rows[k] = image[k].line(y);
    // The cast makes the product 64 bits wide on 64-bit platforms. For y = 2, width 100 and c = 4
    // the row starts at sample 800.
    T* pixel = out + static_cast<size_t>(y) * width * c;
    for (int32_t x = 0; x < width; ++x, pixel += c) {
      for (int32_t k = 0; k < c; ++k) pixel[k] = k < planes ? rows[k][x] : alpha;
    }
  }
}

// Serves both directions: upload copies from the plane to out, otherwise out is the source and the
// plane is written.
template <class T>
void copyPlane0(const Tobel::matrix<T>& plane, T* out, int32_t width, int32_t height, bool upload) {
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(T);
  // Texture rows are tight, so when the plane's rows are too, one block copy does. Otherwise
  // copying row by row leaves the plane's padding alone.
  if (rowsAreTight(plane.aoiLineLen(), width, sizeof(T))) {
    if (upload)
      std::memcpy(out, plane.line(0), rowBytes * height);
    else
      std::memcpy(plane.line(0), out, rowBytes * height);
    return;
  }
  for (int32_t y = 0; y < height; ++y) {
    if (upload)
      std::memcpy(out + static_cast<size_t>(y) * width, plane.line(y), rowBytes);
    else
      std::memcpy(plane.line(y), out + static_cast<size_t>(y) * width, rowBytes);
  }
}

template <class T>
ErrorValue upload(const Tobel::img<T>& image, sefra::Texture& texture, const ErrorValue& typeCheck, T alpha) {
  const int32_t p = image.dc();
  // Tested before the type check's result, so an image without planes gets this message whatever
  // the texture's type.
  if (p == 0) return ErrorValue("Image has zero color channels");
  if (typeCheck.isError) return typeCheck;
  const int32_t c = texture.getColorPlanes();
  const int32_t planes = uploadPlanes(p, c);
  if (planes == 0)
    return ErrorValue(
        "unsupported transition of cpu image with %d color channels to gpu texture with %d color channels", p, c);
  ErrorValue result = checkPlanesCover(image, planes, texture);
  if (result.isError) return result;
  const int32_t width = texture.getWidth();
  const int32_t height = texture.getHeight();
  // Declared before the mapping and so destroyed after it: the unmapping, even in the destructor,
  // still runs under the lock.
  boost::lock_guard<boost::mutex> lock(texture.getGpu()->getMutex());
  Mapping mapping(texture, 1);
  if (!mapping.mapped) return mapping.result;
  T* out = static_cast<T*>(mapping.data);
  if (c == 1)
    copyPlane0(image[0], out, width, height, true);
  else
    fillInterleaved(image, planes, alpha, out, width, height, c);
  return mapping.finish();
}

// A sample as the texture holds it.
struct SameSample {
  template <class T>
  T operator()(T value) const {
    return value;
  }
};

// The texture's samples of type S into the image's planes, each through
// convert; a single channel of the image's own type is copied row by row.
template <class S, class T, class Convert = SameSample>
ErrorValue readBack(sefra::Texture& texture, Tobel::img<T>& image, const TypeNeed& need, Convert convert = {}) {
  boost::lock_guard<boost::mutex> lock(texture.getGpu()->getMutex());
  ErrorValue result = checkType(texture, need);
  if (result.isError) return result;
  const int32_t p = image.dc();
  const int32_t c = texture.getColorPlanes();
  const int32_t planes = readBackPlanes(p, c);
  if (planes == 0) return ErrorValue("Unsupported number of color channels %ld", static_cast<long>(p));
  result = checkPlanesCover(image, planes, texture);
  if (result.isError) return result;
  const int32_t width = texture.getWidth();
  const int32_t height = texture.getHeight();
  Mapping mapping(texture, 0);
  if (!mapping.mapped) return mapping.result;
  S* in = static_cast<S*>(mapping.data);
  // The plain copy needs equal types, since a conversion has to see each sample. For c == 1
  // readBackPlanes has accepted just one-plane images, so plane 0 is the whole job.
  if constexpr (std::is_same_v<S, T>) {
    if (c == 1) {
      copyPlane0(image[0], in, width, height, false);
      return mapping.finish();
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    const S* pixel = in + static_cast<size_t>(y) * width * c;
    for (int32_t k = 0; k < planes; ++k) {
      T* row = image[k].line(y);
      // Picks channel k of each pixel: with c = 4, k = 2 and x = 5 it reads sample 22 of the row.
      for (int32_t x = 0; x < width; ++x) row[x] = convert(pixel[static_cast<size_t>(x) * c + k]);
    }
  }
  return mapping.finish();
}

// Copies the interleaved samples unchanged into a single plane that holds four samples per texel.
template <class T>
ErrorValue rgbaBlock(sefra::Texture& texture, Tobel::img<T>& image, const TypeNeed& need) {
  boost::lock_guard<boost::mutex> lock(texture.getGpu()->getMutex());
  ErrorValue result = checkType(texture, need);
  if (result.isError) return result;
  const int32_t width = texture.getWidth();
  const int32_t height = texture.getHeight();
  // An image without planes counts as 0x0, so its missing first plane is not touched.
  const int32_t dx = image.dc() > 0 ? image[0].aoi().dx : 0;
  const int32_t dy = image.dc() > 0 ? image[0].aoi().dy : 0;
  // Compares sample counts, not shapes, in 64 bits: a 64x32 texture needs 8192 samples, which a
  // 256x32 plane has.
  if (static_cast<int64_t>(4) * width * height != static_cast<int64_t>(dx) * dy)
    return ErrorValue("textureToRGBAImage: cannot copy a texture of size %dx%d into an image of size %dx%d", width,
                      height, dx, dy);
  if (image.dc() != 1 || texture.getColorPlanes() != 4)
    return ErrorValue("textureToRGBAImage: Unsupported number of color channels %d -> %ld", texture.getColorPlanes(),
                      static_cast<long>(image.dc()));
  if (image[0].aoiOffs() != 0) return ErrorValue("textureToRGBAImage: Unsupported image offset %d", image[0].aoiOffs());
  Mapping mapping(texture, 0);
  if (!mapping.mapped) return mapping.result;
  std::memcpy(image[0].line(0), mapping.data, static_cast<size_t>(width) * height * 4 * sizeof(T));
  return mapping.finish();
}

// Maps 0.0 to 1.0 onto 0 to 65535 and drops the fraction: 0.5 gives 32767.5 and so 32767. NaN and
// negative values become 0. Larger values, infinity included, are limited before the cast, because
// converting an out-of-range floating-point value to an integer is undefined.
unsigned short halfToCode(Imath::half value) {
  const float f = static_cast<float>(value);
  if (std::isnan(f) || f < 0) return 0;
  const double x = f * 65535.0;
  return static_cast<unsigned short>(x > 65535.0 ? 65535.0 : x);
}

}  // namespace

namespace sefra {

ErrorValue imageToTexture(const Tobel::img<unsigned short>& image, Texture& texture) {
  // The type check is skipped for an image without planes, which upload refuses itself. 0xFFFF is
  // opaque alpha for 16-bit samples.
  return upload<unsigned short>(image, texture, image.dc() ? checkType(texture, kU16ToTexture) : ErrorValue(), 0xFFFF);
}

// Alpha is opaque: 1.0, the half value a 16-bit 0xFFFF stands for.
ErrorValue imageToTexture(const Tobel::img<Imath::half>& image, Texture& texture) {
  return upload<Imath::half>(image, texture, image.dc() ? checkType(texture, kHalfToTexture) : ErrorValue(),
                             Imath::half(1.0f));
}

ErrorValue textureToImage(Texture& texture, Tobel::img<unsigned char>& image) {
  return readBack<unsigned char>(texture, image, kTextureToU8);
}

ErrorValue textureToImage(Texture& texture, Tobel::img<unsigned short>& image) {
  return readBack<unsigned short>(texture, image, kTextureToU16);
}

ErrorValue textureToImage(Texture& texture, Tobel::img<Imath::half>& image) {
  return readBack<Imath::half>(texture, image, kTextureToHalf);
}

ErrorValue textureToRGBAImage(Texture& texture, Tobel::img<unsigned short>& image) {
  return rgbaBlock(texture, image, kTextureToU16);
}

ErrorValue textureToRGBAImage(Texture& texture, Tobel::img<Imath::half>& image) {
  return rgbaBlock(texture, image, kTextureToHalf);
}

ErrorValue halfTextureToImage(Texture& texture, Tobel::img<unsigned short>& image) {
  // Sample and image types differ here, so even one channel goes through the conversion loop.
  return readBack<Imath::half>(texture, image, kHalfTextureToImage,
                               [](Imath::half value) { return halfToCode(value); });
}

}  // namespace sefra
