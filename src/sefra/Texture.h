#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sefra/GpuProperty.h"
#include "sefra/MappableTexture.h"
#include "sefra/StorageProperty.h"
#include "sefra/TextureStorage.h"

class ErrorValue;
class sefraTextureExternalFormat;
class sefraTextureInternalFormat;

namespace sefra {

class FrameBuffer;
class PixelBuffer;

// Handle to one OpenGL texture (2D, rectangle or 3D). Copies share the GL
// texture and its binding state; the texture is deleted with the last handle.
class Texture : public GpuProperty, public MappableTexture, public sefraStorageProperty<TextureStorage> {
 public:
  explicit Texture(Gpu* gpu);
  Texture(const Texture&) = default;
  Texture& operator=(const Texture&) = default;
  ~Texture() override;

  virtual ErrorValue createLike(int32_t width, int32_t height, const Texture& other);
  virtual ErrorValue create(int32_t width, int32_t height, const sefraTextureInternalFormat& internalFormat,
                            const sefraTextureExternalFormat& externalFormat, int32_t target, int32_t minFilter,
                            int32_t magFilter, int32_t wrapS, int32_t wrapT);
  // Formats for the colour planes at 16 bits per colour.
  virtual ErrorValue create(int32_t width, int32_t height, int32_t colorPlanes, int32_t target, int32_t minFilter,
                            int32_t magFilter, int32_t wrapS, int32_t wrapT);
  // Adopts a texture made elsewhere; it is recorded as a rectangle texture and
  // deleted with the storage.
  virtual ErrorValue mapExisting(uint32_t id, int32_t width, int32_t height, int32_t colorPlanes,
                                 const sefraTextureInternalFormat& internalFormat,
                                 const sefraTextureExternalFormat& externalFormat);
  virtual ErrorValue mapExisting(uint32_t id, int32_t width, int32_t height, int32_t colorPlanes);

  // Hands the GL name to the caller, who deletes it from then on.
  uint32_t detach();
  bool isCreated() const override;

  // Made on first demand and shared by all copies; set-up errors are thrown.
  FrameBuffer* getFrameBuffer(bool withDepth) override;
  PixelBuffer* getUnpackBuffer() override;
  PixelBuffer* getPackBuffer() override;
  uint32_t getFramebufferBeforeRead() const override { return getStorage()->mFramebufferBeforeRead; }
  void setFramebufferBeforeRead(uint32_t framebuffer) override { getStorage()->mFramebufferBeforeRead = framebuffer; }

  // Whole-texture transfers through the GPU object's memory manager.
  ErrorValue upload(const void* data);
  // Rows firstRow .. firstRow + rows - 1 of a 2D texture, from data holding
  // just those rows.
  ErrorValue uploadRows(int32_t firstRow, int32_t rows, const void* data);
  ErrorValue download(void* data);

  std::string getUniformName() const;
  std::string getDescription() const;

  int32_t getWidth() const override { return getStorage()->mWidth; }
  int32_t getHeight() const override { return getStorage()->mHeight; }
  int32_t getColorPlanes() const { return getStorage()->mColorPlanes; }
  uint32_t getId() const override { return getStorage()->mId; }
  uint32_t getTarget() const override { return getStorage()->mTarget; }
  std::string getTargetName() const;
  sefraTextureInternalFormat& getInternalFormat() const { return getStorage()->mInternalFormat; }
  sefraTextureExternalFormat& getExternalFormat() const override { return getStorage()->mExternalFormat; }
  // Bytes of the whole texture in its external format (a cube of the width
  // for a 3D texture), in 64 bits so that no size wraps.
  int64_t getSizeInBytes() const override;
  int32_t getStorageSerial() const { return getStorage()->getSerialNumber(); }
  using sefraStorageProperty<TextureStorage>::getStorage;

  // Drawing as a quad in the caller's coordinates. Flip mode 1 mirrors left
  // and right, 2 top and bottom, 3 both. A negative unit draws with whatever
  // the caller has bound.
  ErrorValue render(int32_t unit, int32_t flipMode, int32_t x, int32_t y);
  ErrorValue render(int32_t flipMode, int32_t x, int32_t y);
  ErrorValue renderStretched(int32_t unit, float targetWidth, float targetHeight, int32_t flipMode, int32_t x,
                             int32_t y);
  // Draws a source rectangle 1:1; a failed bind is thrown.
  ErrorValue renderPart(int32_t unit, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY, int32_t width,
                        int32_t height);
  ErrorValue renderPointGrid(int32_t unit, int32_t step);

  // A new texture of the size holding this one scaled; uncreated when the
  // copy could not be made or drawn.
  Texture copyTo(int32_t width, int32_t height);
  Texture copyTo();

  // One texel as red, green, blue and alpha. Errors are printed and the
  // values read so far returned.
  std::array<int32_t, 4> getPixel(int32_t x, int32_t y);
  std::array<float, 4> getPixelFloatingPoint(int32_t x, int32_t y);

 protected:
  ErrorValue doBind(int32_t unit) override;
  ErrorValue doUnbind(int32_t unit) override;

 private:
  // Throws every failure; create turns it into its result.
  void createChecked(int32_t width, int32_t height, const sefraTextureInternalFormat& internalFormat,
                     const sefraTextureExternalFormat& externalFormat, int32_t target, int32_t minFilter,
                     int32_t magFilter, int32_t wrapS, int32_t wrapT);
  void checkSize(int32_t target, int32_t width, int32_t height) const;
  bool readsNearestOnly() const;
  // Reads the texel through a 1 x 1 RGBA16 texture into four values of the type.
  void readThroughCopy(int32_t x, int32_t y, uint32_t type, void* values);
  // Reads the texel from the texture's own frame buffer as four values of the type.
  void readOwnFrameBuffer(int32_t x, int32_t y, uint32_t type, void* values);
};

}  // namespace sefra
