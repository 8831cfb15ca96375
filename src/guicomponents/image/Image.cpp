/*
 * Holds the state that frames share and the default answers of the interface. The typed accessors
 * and transfers end in refuse, so a subclass overrides just those it supports. Box changes are
 * recorded under the mutex together with boxChanged, which copying code consumes when it clears
 * its output.
 */
#include "guicomponents/image/Image.h"

#include "base/ErrorValue.h"
#include "guicomponents/image/ImageContext.h"
#include "sefra/Device.h"

namespace GuiComponents {

Image::Image(sefra::Gpu* gpu) : gpu(gpu) {}

// Defined here because the unique_ptr needs the complete ImageContext to delete it.
Image::~Image() = default;

// Returns a copy made under the lock, so the caller keeps one consistent box while another thread
// sets a new one.
ImageBox Image::getBox() {
  std::lock_guard<std::mutex> lock(mutex);
  return box;
}

void Image::clearBox() { setBox(ImageBox{}); }

// Takes over the caller's reference: newDevice is empty afterwards.
void Image::setDevice(std::shared_ptr<sefra::Device>& newDevice) {
  std::lock_guard<std::mutex> lock(mutex);
  device = std::move(newDevice);
  newDevice.reset();
}

// A stored height of 0 means not set, and the picture's own height is used.
int32_t Image::getDataHeight() const { return dataHeight != 0 ? dataHeight : getHeight(); }

// Takes ownership and deletes the previous context, so pointers from an earlier getContext become
// invalid.
void Image::setContext(ImageContext* newContext) { context.reset(newContext); }

// The error is not cleared by being thrown, so each later check throws it again.
void Image::checkContext() {
  if (!context) return;
  const ErrorValue error = context->getError();
  if (error.isError) throw error;
}

// format must hold exactly one %s, which receives the class name.
void Image::refuse(const char* format) const {
  const std::string name = getClassName();
  throw ErrorValue(format, name.c_str());
}

void Image::setBox(const ImageBox& newBox) {
  std::lock_guard<std::mutex> lock(mutex);
  // An equal box leaves boxChanged as it is: no needless clear is raised, and one still pending is
  // not lost.
  if (newBox == box) return;
  box = newBox;
  boxChanged = true;
}

void Image::resetMappings() {}
int Image::getPlaneCount() const { return 1; }
int Image::getChannelCount() const { return 4; }
void Image::setImageType(int type) { imageType = type; }
void Image::setDataType(int type) { dataType = type; }
int Image::getImageType() const { return imageType; }
int Image::getDataType() const { return dataType; }

// No return statement is needed in these accessors because refuse never returns.
GenericImageData& Image::getGenericImageData() { refuse("no direct access to GenericImageData possible in %s."); }
ExrImage& Image::getExrImage() { refuse("no direct access to ExrImage possible in %s."); }
KovaRaw::KovaRawGenericImage& Image::getDpxImage() { refuse("no direct access to DpxImage possible in %s."); }
Tobel::img<unsigned short>& Image::getTobelImage() { refuse("no direct access to TobelImage possible in %s."); }
sefra::Texture& Image::getTexture() { refuse("no direct access to Texture possible in %s."); }
RgbImage& Image::getRgbImage() { refuse("no direct access to RgbImage possible in %s."); }
QtImageData& Image::getQtImageData() { refuse("no direct access to QtImageData possible in %s."); }

void Image::copyDataFrom(TobelImage&) { refuse("Transfer from TobelImage not implemented in %s."); }
void Image::copyDataFrom(sefra::Texture&) { refuse("Transfer from Texture not implemented in %s."); }
void Image::copyDataFrom(DpxImage&) { refuse("Transfer from DpxImage not implemented in %s."); }
void Image::copyDataFrom(const void*, int, int, size_t) {
  refuse("Transfer from HostMem with steps not implemented in %s.");
}
void Image::copyDataFrom(KovaRaw::KovaRawGenericImage&) { refuse("Transfer from HostMem(3) not implemented in %s."); }
void Image::copyDataFrom(const void*, int, int, int, int) { refuse("Transfer from HostMem(4) not implemented in %s."); }
void Image::copyDataFrom(const void*, int, int) { refuse("Transfer from HostMem(2) not implemented in %s."); }
void Image::copyDataFrom(const void*, size_t) { refuse("Transfer from HostMem not implemented in %s."); }

int Image::reservedQueryA() { return 0; }
void Image::reservedHookA() {}
void Image::reservedHookB() {}
int Image::reservedQueryB() { return 0; }

// The mutex is held for the whole wait, so box calls from other threads block meanwhile, and a
// caller must not hold it already.
void Image::synchronize() {
  std::lock_guard<std::mutex> lock(mutex);
  streams.synchronize();
}

}  // namespace GuiComponents
