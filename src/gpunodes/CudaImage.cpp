/*
 * Keeps the shape of a 16-bit image on top of a pitched CudaMemory block and checks sizes before
 * each transfer. Only the channel count and the layout flag are stored; width and height are
 * derived from the block's bytes and rows. The copy methods first allocate or compare shapes, then
 * go directly for planar or one-channel data and through a temporary planar image for interleaved
 * data. Steps that would need the device throw, and each public copy adds its own context to the
 * error.
 */
#include "gpunodes/CudaImage.h"

#include <Imath/half.h>

#include "base/ErrorValue.h"
#include "sefra/Draw.h"
#include "sefra/FrameBuffer.h"
#include "sefra/GlError.h"
#include "sefra/PixelBuffer.h"
#include "sefra/ScopedBind.h"
#include "sefra/Texture.h"
#include "tobel/img.h"

namespace sefra {

namespace {

constexpr const char* kSource = "dozuzizu/gpunodes/CudaImage";

// Callers pass __LINE__, which is what tells apart the otherwise identical errors of the different
// branches.
ErrorValue withoutCuda(int line) { return ErrorValue("Compiled without CUDA: %s:%d", kSource, line); }

// Runs a step and puts the operation's context in front of its error.
template <class Step>
void inContext(const char* context, Step step) {
  try {
    // Only ErrorValue is caught. It is changed through the reference and rethrown as the same
    // object, so the added context travels on, and nested copies add one context per level.
    step();
  } catch (ErrorValue& error) {
    error.append("%s", context);
    throw;
  }
}

template <class T>
int planeWidth(const Tobel::img<T>& image) {
  // An image without planes counts as 0 wide, so dx() is not asked for a plane that does not
  // exist.
  return image.dc() > 0 ? image.dx() : 0;
}

template <class T>
int planeHeight(const Tobel::img<T>& image) {
  return image.dc() > 0 ? image.dy() : 0;
}

}  // namespace

template <class T>
CudaImage<T>::CudaImage(Gpu* gpu) : CudaMemory(gpu) {}

template <class T>
CudaImage<T>::CudaImage(Gpu* gpu, Texture& texture) : CudaMemory(gpu), planarFlag(0) {
  copyFromTexture(texture, nullptr, 0);
}

template <class T>
CudaImage<T>::CudaImage(Gpu* gpu, const Tobel::img<T>& image) : CudaMemory(gpu) {
  // Without planes the requested shape equals that of a fresh object, so allocate() returns at
  // once and nothing is thrown.
  copyFromImage(image, 1);
}

template <class T>
CudaImage<T>::~CudaImage() = default;

template <class T>
int CudaImage<T>::width() const {
  if (channelCount == 0) return 0;
  // Elements are 2 bytes. An interleaved row holds all channels: 11520 bytes with 3 channels give
  // 11520 / 6 = 1920 pixels, while a planar row of the same width has 3840 bytes.
  return static_cast<int>(getWidthInBytes() / (2u * static_cast<unsigned>(isPlanar() ? 1 : channelCount)));
}

template <class T>
int CudaImage<T>::height() const {
  if (channelCount == 0) return 0;
  // Planar channels are stacked, so 3240 rows with 3 channels mean a height of 1080.
  return static_cast<int>(getRows() / static_cast<unsigned>(isPlanar() ? channelCount : 1));
}

template <class T>
void CudaImage<T>::allocate(int channels, int height, int width, int planar) {
  // An unchanged shape keeps the current memory, even when it is shared with copies of this
  // object.
  if (planar == planarFlag && channels == channelCount && height == this->height() && width == this->width()) return;
  // Copies share the storage, so this object moves to a new one before freeing; otherwise free()
  // would take the memory away from the other copies.
  if (getStorage()->getRefCount() > 1) setStorage(new CudaStorage());
  const ErrorValue released = free();
  if (released.isError) throw released;
  // The factors are widened before multiplying so that large sizes do not overflow int. For 3
  // channels of 1920 x 1080 this gives 11520 bytes by 1080 rows interleaved, or 3840 bytes by 3240
  // rows planar.
  const uint64_t rowBytes = static_cast<uint64_t>(width) * 2u * static_cast<uint64_t>(planar ? 1 : channels);
  const uint64_t rows = static_cast<uint64_t>(height) * static_cast<uint64_t>(planar ? channels : 1);
  const ErrorValue allocated = CudaMemory::allocate(rowBytes, rows);
  if (allocated.isError) throw allocated;
  // Set only after the allocation succeeded, because width() and height() interpret the block
  // through these two fields.
  planarFlag = planar;
  channelCount = channels;
}

template <class T>
void CudaImage<T>::readTextureIntoPixelBuffer(Texture& texture) {
  FrameBuffer* frame = texture.getFrameBuffer(false);
  PixelBuffer* pixels = texture.getPackBuffer();
  // Both bindings must last through the read. With a pixel pack buffer bound, OpenGL takes the
  // destination pointer as an offset, so nullptr means the start of that buffer.
  scoped_bind frameBinding(frame);
  scoped_bind pixelBinding(pixels);
  draw::readColorAttachment(texture.getWidth(), texture.getHeight(), texture.getExternalFormat().getFormat(),
                            texture.getExternalFormat().getType(), nullptr);
  checkGlError();
}

template <class T>
void CudaImage<T>::copyFromTexture(Texture& texture, void* registration, int planar) {
  inContext("Copying from OpenGL texture to CUDA image failed", [&] {
    allocate(texture.getColorPlanes(), texture.getHeight(), texture.getWidth(), planar);
    readTextureIntoPixelBuffer(texture);
    if (registration) throw withoutCuda(__LINE__);
    throw withoutCuda(__LINE__);
  });
}

template <class T>
void CudaImage<T>::copyFromImage(const Tobel::img<T>& image, int planar) {
  inContext("Copying from CPU Image to CUDA image failed", [&] {
    allocate(image.dc(), planeHeight(image), planeWidth(image), planar);
    // With one channel the planar and interleaved layouts are identical, so no reordering is
    // needed.
    if (planar == 1 || channelCount == 1) {
      if (channelCount > 0) throw withoutCuda(__LINE__);
    } else if (planar == 0) {
      CudaImage<T> separate(getGpu());
      separate.allocate(image.dc(), planeHeight(image), width(), 1);
      // The recursion ends after one level, since a planar request takes the branch above.
      separate.copyFromImage(image, 1);
      if (!separateToInterleaved<T>(channelCount, width(), height(), separate.getPitch(), separate.getDevicePointer(),
                                    getPitch(), getDevicePointer()))
        throw ErrorValue("separateToInterleaved failed");
    }
  });
}

template <class T>
void CudaImage<T>::copyToImage(Tobel::img<T>& image) const {
  inContext("Copying from CUDA image to CPU image failed", [&] {
    // The CPU image is not resized here; the caller must bring it with matching channels, height
    // and width.
    if (image.dc() != channelCount || planeHeight(image) != height() || planeWidth(image) != width())
      throw ErrorValue("images differ in size: (CUDA image, CPU image) [%ld][%ld][%ld] != [%ld][%ld][%ld]",
                       static_cast<long>(channelCount), static_cast<long>(height()), static_cast<long>(width()),
                       static_cast<long>(image.dc()), static_cast<long>(planeHeight(image)),
                       static_cast<long>(planeWidth(image)));
    if (!isPlanar() && channelCount != 1) {
      CudaImage<T> separate(getGpu());
      separate.allocate(channelCount, planeHeight(image), planeWidth(image), 1);
      if (!interleavedToSeparate<T>(channelCount, width(), height(), getPitch(), getDevicePointer(),
                                    separate.getPitch(), separate.getDevicePointer()))
        throw ErrorValue("interleavedToSeparate failed");
    } else if (channelCount > 0) {
      throw withoutCuda(__LINE__);
    }
  });
}

template <class T>
void CudaImage<T>::copyToTexture(Texture& texture, void* registration, void* stream) const {
  copyRegionToTexture(texture, registration, 0, 0, width(), height(), stream);
}

template <class T>
void CudaImage<T>::copyRegionToTexture(Texture& texture, void* registration, int, int, int regionWidth,
                                       int regionHeight, void*) const {
  inContext("Copying CUDA image to OpenGL texture failed", [&] {
    // The region has to be as large as the whole texture; a smaller one is refused with both sizes
    // in the message.
    if (regionHeight == texture.getHeight() && regionWidth == texture.getWidth()) {
      if (registration) throw withoutCuda(__LINE__);
      throw withoutCuda(__LINE__);
    }
    throw ErrorValue("size mismatch (CUDA image/region, Texture): [%ld][%ld] != [%d][%d]",
                     static_cast<long>(regionHeight), static_cast<long>(regionWidth), texture.getHeight(),
                     texture.getWidth());
  });
}

template <class T>
bool separateToInterleaved(int, int, int, uint64_t, uint64_t, uint64_t, uint64_t) {
  // Callers turn this false into an ErrorValue.
  return false;
}

template <class T>
bool interleavedToSeparate(int, int, int, uint64_t, uint64_t, uint64_t, uint64_t) {
  return false;
}

// The templates are defined in this source file, so other sources can link only the element types
// instantiated here. Both are 2 bytes wide, which width() and allocate() rely on.
template class CudaImage<unsigned short>;
template class CudaImage<Imath::half>;
template bool separateToInterleaved<unsigned short>(int, int, int, uint64_t, uint64_t, uint64_t, uint64_t);
template bool separateToInterleaved<Imath::half>(int, int, int, uint64_t, uint64_t, uint64_t, uint64_t);
template bool interleavedToSeparate<unsigned short>(int, int, int, uint64_t, uint64_t, uint64_t, uint64_t);
template bool interleavedToSeparate<Imath::half>(int, int, int, uint64_t, uint64_t, uint64_t, uint64_t);

}  // namespace sefra
