#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "guicomponents/image/FrameStamp.h"
#include "guicomponents/image/ImageBox.h"
#include "sefra/StreamList.h"

class ThreadPool;

namespace KovaRaw {
class KovaRawGenericImage;
}

namespace Tobel {
template <class T>
class img;
}

namespace sefra {
class Device;
class Gpu;
class Texture;
}  // namespace sefra

namespace GuiComponents {

class DpxImage;
class ImageContext;
class TobelImage;

// Representations no class of this library holds; named so that the
// interface can refuse them.
class GenericImageData;
class ExrImage;
class RgbImage;
class QtImageData;

// A frame as it travels between playback, baking queue, viewer and previews.
// Each class answers the typed accessor of its own representation and the
// transfers it can take; every other accessor and transfer throws an
// ErrorValue naming the class. A placement box lets copies land in a larger
// output; the first boxed copy after a box change clears that output.
class Image {
 public:
  explicit Image(sefra::Gpu* gpu);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  virtual ~Image();

  sefra::Gpu* getGpu() const { return gpu; }
  ImageBox getBox();
  void clearBox();
  void setDevice(std::shared_ptr<sefra::Device>& newDevice);
  sefra::Device* getDevice() const { return device.get(); }
  // Set by the producer before it queues the frame; the viewer that takes
  // the frame to draw it reports the stamp (Viewer::frameShown).
  void setStamp(const FrameStamp& stamp) { mStamp = stamp; }
  const FrameStamp& getStamp() const { return mStamp; }
  void setFrameNumber(int64_t number) { mStamp.frame = number; }
  int64_t getFrameNumber() const { return mStamp.frame; }
  void setClipGeneration(uint64_t generation) { mStamp.clipGeneration = generation; }
  uint64_t getClipGeneration() const { return mStamp.clipGeneration; }
  void setDataLayout(int32_t layout) { dataLayout = layout; }
  int32_t getDataLayout() const { return dataLayout; }
  void setDataHeight(int32_t height) { dataHeight = height; }
  int32_t getDataHeight() const;
  void setDataCount(int32_t count) { dataCount = count; }
  int32_t getDataCount() const { return dataCount; }
  void setContext(ImageContext* newContext);
  ImageContext* getContext() const { return context.get(); }

  virtual void setBox(const ImageBox& newBox);
  virtual void resetMappings();
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  virtual int getPlaneCount() const;
  virtual int getChannelCount() const;
  virtual void setImageType(int type);
  virtual void setDataType(int type);
  virtual int getImageType() const;
  virtual int getDataType() const;
  virtual GenericImageData& getGenericImageData();
  virtual ExrImage& getExrImage();
  virtual KovaRaw::KovaRawGenericImage& getDpxImage();
  virtual Tobel::img<unsigned short>& getTobelImage();
  virtual sefra::Texture& getTexture();
  virtual RgbImage& getRgbImage();
  virtual QtImageData& getQtImageData();
  virtual void copyDataFrom(TobelImage& source);
  virtual void copyDataFrom(sefra::Texture& source);
  virtual void copyDataFrom(DpxImage& source);
  // 'b64a' pixels: rows of big-endian (alpha, red, green, blue) 16-bit words, step bytes apart.
  virtual void copyDataFrom(const void* data, int width, int height, size_t step);
  virtual void copyDataFrom(KovaRaw::KovaRawGenericImage& source);
  virtual void copyDataFrom(const void* data, int width, int height, int channels, int bitsPerSample);
  virtual void copyDataFrom(const void* data, int width, int height);
  virtual void copyDataFrom(const void* data, size_t byteSize);
  virtual int reservedQueryA();
  virtual void reservedHookA();
  virtual void reservedHookB();
  virtual void synchronize();
  virtual std::string getClassName() const = 0;
  virtual int reservedQueryB();

  // Assigned by the owner before the first transfer that spreads its work.
  ThreadPool* threadPool = nullptr;

 protected:
  // Throws the context's error when one was recorded.
  void checkContext();
  [[noreturn]] void refuse(const char* format) const;

  sefra::Gpu* gpu;
  std::shared_ptr<sefra::Device> device;
  std::shared_ptr<void> keepAlive;
  sefra::StreamList streams;
  FrameStamp mStamp;
  int32_t dataLayout = 0;
  int32_t dataHeight = 0;
  int32_t dataCount = 1;
  ImageBox box;
  bool boxChanged = false;
  int32_t imageType = 16;
  int32_t dataType = 0;
  std::unique_ptr<ImageContext> context;
  std::mutex mutex;
};

}  // namespace GuiComponents
