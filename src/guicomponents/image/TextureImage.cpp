/*
 * Keeps a frame in a texture and fills it from several kinds of source. Most transfers check the
 * placement box, let prepareTexture supply a texture of the right size and format, and then write
 * the pixels by upload, mapping or blit. A source texture that needs no placement is shared
 * instead, and textureShared stops later transfers from writing into it. The object's mutex covers
 * the box and uploadBusy, while the GPU's mutex is held for mapped writes and row uploads.
 */
#include "guicomponents/image/TextureImage.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <cstring>
#include <vector>

#include "base/ErrorValue.h"
#include "guicomponents/image/B64aRows.h"
#include "guicomponents/image/DpxImage.h"
#include "guicomponents/image/ImageTexture.h"
#include "guicomponents/image/PoolParts.h"
#include "guicomponents/image/TobelImage.h"
#include "sefra/Draw.h"
#include "sefra/GlError.h"
#include "sefra/Gpu.h"
#include "sefra/KovaRawGenericImage.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureCopies.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "sefra/sefraMemoryManager.h"
#include "tobel/img.h"

namespace GuiComponents {

namespace {

// Picks the 16-bit format for the plane count, integer or half float. A single float plane and any
// count other than 1, 3 or 4 throw.
int internalFormatFor(int planes, bool isFloat) {
  switch (planes) {
    case 1:
      if (isFloat) throw ErrorValue("Invalid combination of monochrome and Aces");
      return sefra::kInternalR16;
    case 3:
      return isFloat ? sefra::kInternalRgb16Float : sefra::kInternalRgb16;
    case 4:
      return isFloat ? sefra::kInternalRgba16Float : sefra::kInternalRgba16;
    default: throw ErrorValue("Invalid # of planes: %d", planes);
  }
}

}  // namespace

// Takes over the caller's keep-alive reference and leaves it empty. It is stored in the base
// class, so it is released after the texture and the raw image.
TextureImage::TextureImage(sefra::Gpu* gpu, std::shared_ptr<void>& keepAliveReference)
    : Image(gpu),
      texture(std::make_unique<ImageTexture>(gpu)),
      dpxData(std::make_unique<KovaRaw::KovaRawGenericImage>(KovaRaw::KovaRawGenericImage::pinnedHostAllocator())) {
  keepAlive = std::move(keepAliveReference);
  keepAliveReference.reset();
}

TextureImage::~TextureImage() = default;

void TextureImage::resetMappings() { texture->mapCount = 0; }
// Reports 0 before the texture exists. A shown width set by uploadReducedRows takes precedence
// over the texture's real one.
int TextureImage::getWidth() const {
  if (!texture->isCreated()) return 0;
  return mShownWidth > 0 ? mShownWidth : texture->getWidth();
}
int TextureImage::getHeight() const {
  if (!texture->isCreated()) return 0;
  return mShownHeight > 0 ? mShownHeight : texture->getHeight();
}
int TextureImage::getChannelCount() const { return texture->isCreated() ? texture->getColorPlanes() : 4; }
std::string TextureImage::getClassName() const { return "TextureImage"; }

// The first check throws a known error without waiting; the second catches one recorded during the
// wait.
sefra::Texture& TextureImage::getTexture() {
  checkContext();
  synchronize();
  checkContext();
  return *texture;
}

void TextureImage::synchronize() {
  std::unique_lock<std::mutex> lock(mutex);
  // The wait releases the mutex while it sleeps, so the thread that ends the upload can take it to
  // clear uploadBusy. The streams are synchronized only after that.
  uploadDone.wait(lock, [this] { return !uploadBusy; });
  streams.synchronize();
}

// Every transfer goes through here but the one that shares a texture: the
// picture it brings is at its own size.
void TextureImage::prepareTexture(int width, int height, bool isFloat, int planes) {
  // Comes first because it can throw: an unsupported plane count leaves the shown size and the
  // texture as they were.
  const int internalFormat = internalFormatFor(planes, isFloat);
  mShownWidth = 0;
  mShownHeight = 0;
  const ImageBox placement = getBox();
  // The caller passes the source's size and the texture gets the output's: a 1920 x 1080 source at
  // x = 64 in a 2048 x 1080 output makes a texture 2048 wide.
  if (placement.isActive()) {
    if (width != placement.width || height != placement.height || !placement.fitsOutput())
      throw ErrorValue("%s", kBoxMismatch);
    width = placement.outWidth;
    height = placement.outHeight;
  }
  // The existing texture is reused only if it matches in every respect and is not shared, since
  // writing into a shared one would alter the source's picture.
  if (texture->isCreated() && !textureShared && texture->getWidth() == width && texture->getHeight() == height &&
      texture->getInternalFormat().get() == internalFormat && texture->getColorPlanes() == planes)
    return;
  // The previous texture is given up here, so a create that fails below leaves no earlier picture
  // to fall back on.
  texture = std::make_unique<ImageTexture>(gpu);
  textureShared = false;
  ErrorValue result;
  if (isFloat) {
    sefraTextureInternalFormat internal;
    internal.set(internalFormat);
    sefraTextureExternalFormat external;
    // Only 3 or 4 planes get this far, because internalFormatFor refuses a single float plane.
    external.set(planes == 3 ? sefra::kFormatRgb : sefra::kFormatRgba, sefra::kTypeHalfFloat);
    result = texture->create(width, height, internal, external, sefra::kTextureRectangle, sefra::kFilterNearest,
                             sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
  } else {
    result = texture->create(width, height, planes, sefra::kTextureRectangle, sefra::kFilterLinear,
                             sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
  }
  if (result.isError) throw result;
}

// Transfers that do not place their source refuse a box whose output size
// differs from the source, instead of reading past the source.
void TextureImage::refuseBoxedOutput(int width, int height) {
  const ImageBox placement = getBox();
  if (placement.isActive() && (placement.outWidth != width || placement.outHeight != height))
    throw ErrorValue("%s", kBoxMismatch);
}

void TextureImage::copyDataFrom(TobelImage& source) {
  // The data height, which can differ from the picture's height, is used for both the check and
  // the texture so that they agree.
  refuseBoxedOutput(source.getWidth(), source.getDataHeight());
  prepareTexture(source.getWidth(), source.getDataHeight(), false, source.getPlaneCount());
  const ErrorValue result = sefra::imageToTexture(source.getTobelImage(), *texture);
  if (result.isError) throw result;
}

// Blits the source into an own texture when an active box asks for another output size. Otherwise
// the source's texture is shared, whatever this object held before.
void TextureImage::copyDataFrom(sefra::Texture& source) {
  const ImageBox placement = getBox();
  if (placement.isActive() &&
      (placement.outWidth != source.getWidth() || placement.outHeight != source.getHeight())) {
    if (source.getWidth() != placement.width || source.getHeight() != placement.height)
      throw ErrorValue("%s", kBoxMismatch);
    // Passes the source's size, which equals the box's after the check above; prepareTexture
    // enlarges it to the output itself.
    prepareTexture(placement.width, placement.height, source.getInternalFormat().isFloat(), source.getColorPlanes());
    blitIntoTexture(source);
    return;
  }
  // Sharing the texture with itself would only mark it as shared and make the next transfer create
  // a new one.
  if (&source == texture.get()) return;
  static_cast<sefra::Texture&>(*texture) = source;
  // Makes the next prepareTexture create a fresh texture instead of overwriting the source's.
  textureShared = true;
  mShownWidth = 0;
  mShownHeight = 0;
}

void TextureImage::blitIntoTexture(sefra::Texture& source) {
  // Created before the attach and destroyed on every way out, including the throw below.
  sefra::TextureBlitter::KeptBindings restore;
  blitter.attach(source, *texture);
  if (!sefra::TextureBlitter::isComplete())
    throw ErrorValue("Frame buffers for copying texture %u into texture %u are incomplete", source.getId(),
                     texture->getId());
  ImageBox placement;
  {
    // The box and its flag are taken under one lock, so the clear belongs to the same box that the
    // copy uses, even if setBox runs meanwhile.
    std::lock_guard<std::mutex> lock(mutex);
    placement = box;
    if (boxChanged) {
      boxChanged = false;
      sefra::TextureBlitter::clearTarget();
    }
  }
  sefra::TextureBlitter::copy(placement.width, placement.height, placement.x, placement.y);
  sefra::draw::finish();
  sefra::checkGlError();
}

void TextureImage::copyDataFrom(DpxImage& source) {
  if (!device) throw ErrorValue("Reading DPX not (yet) supported in CPU mode");
  // Synchronizes the source and throws its recorded error before its raw data is read.
  KovaRaw::KovaRawGenericImage& raw = source.getDpxImage();
  {
    std::lock_guard<std::mutex> lock(mutex);
    const KovaRaw::ErrorValue mapped =
        dpxData->mapData(raw.getPlaneData(KovaRaw::HOST_MEM, 0), raw.getHeight(), raw.getWidth(), raw.getPitch(),
                         raw.getImageType(), KovaRaw::HOST_MEM, KovaRaw::UINT16);
    throwOnError(mapped);
  }
  setDataCount(1);
  setDataLayout(0);
  setDataHeight(source.getDataHeight());
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Changed under the mutex that synchronize waits with, so a waiter cannot miss it between
    // testing the flag and going to sleep.
    uploadBusy = false;
  }
  uploadDone.notify_all();
  throw ErrorValue("Uploading to a different GPU without OpenCL or CUDA is not implemented.");
}

void TextureImage::copyDataFrom(const void* data, int width, int height, size_t step) {
  refuseBoxedOutput(width, height);
  // Three planes, because the conversion drops alpha, and no float, because the words are
  // integers.
  prepareTexture(width, height, false, 3);
  doConvertFromB64a(data, *texture, step);
}

void TextureImage::doConvertFromB64a(const void* data, sefra::Texture& target, size_t step) {
  if (!threadPool) throw ErrorValue("TextureImage::doConvertFromB64a() needs ThreadPool!");
  // The target's size serves for the source too: copyDataFrom has made sure that they are equal.
  const int width = target.getWidth();
  const int height = target.getHeight();
  sefraMemoryManager* memory = gpu->getMemoryManager();
  // Held from map to unmap, so other users of this mutex stay out while the mapped memory is
  // written.
  boost::lock_guard<boost::mutex> lock(gpu->getMutex());
  void* mapped = nullptr;
  ErrorValue result = memory->map(target, &mapped, 1);
  if (result.isError) throw result;
  // Writes rows without padding, three 2-byte samples per pixel: 1920 pixels fill 11520 bytes.
  b64aToRgbRows(static_cast<const uint8_t*>(data), width, height, step, static_cast<uint16_t*>(mapped), threadPool);
  result = memory->unmap(target, 1);
  if (result.isError) throw result;
}

void TextureImage::uploadRows(const uint16_t* rows, int width, int height, int planes) {
  refuseBoxedOutput(width, height);
  prepareTexture(width, height, false, planes);
  boost::lock_guard<boost::mutex> lock(gpu->getMutex());
  const ErrorValue result = texture->upload(rows);
  if (result.isError) throw result;
}

void TextureImage::uploadReducedRows(const uint16_t* rows, int width, int height, int planes, int shownWidth,
                                     int shownHeight) {
  // A placed picture is always at its own size.
  if (getBox().isActive()) throw ErrorValue("%s", kBoxMismatch);
  uploadRows(rows, width, height, planes);
  // Must follow uploadRows, whose prepareTexture resets the shown size to 0. A 1920 x 1080 picture
  // reduced by 2 is uploaded as 960 x 540 and still reports 1920 x 1080.
  mShownWidth = shownWidth;
  mShownHeight = shownHeight;
}

// Uploads the source's rows directly when they are packed, through a packed copy when they have
// padding, or through a zeroed canvas when a box places them in a larger output.
void TextureImage::copyDataFrom(KovaRaw::KovaRawGenericImage& source) {
  const int imageType = source.getImageType();
  const uint8_t* plane = static_cast<const uint8_t*>(source.getPlaneData(KovaRaw::HOST_MEM, 0));
  // Both refusals come before prepareTexture, so a rejected source leaves the current texture
  // alone.
  if (!plane) throw ErrorValue("TextureImage::copyDataFrom needs a raw image in host memory");
  if (imageType == KovaRaw::PLANAR) throw ErrorValue("TextureImage::copyDataFrom cannot upload a planar raw image");
  const int width = static_cast<int>(source.getWidth());
  const int height = static_cast<int>(source.getHeight());
  // Also checks the source against the box, which keeps the row copies below within the canvas.
  prepareTexture(width, height, source.getDataType() == KovaRaw::HALF, source.getPlaneCount());
  const ImageBox placement = getBox();
  const size_t lineBytes = source.getLineBytes();
  const size_t pitch = source.getPitch();
  // Declared outside the branches because plane may point into it until the upload has read it.
  std::vector<uint8_t> packed;
  if (placement.isActive() && (placement.outWidth != width || placement.outHeight != height)) {
    cropBuffer = std::make_unique<KovaRaw::KovaRawGenericImage>(KovaRaw::HOST_MEM);
    const KovaRaw::ErrorValue made =
        cropBuffer->allocate(static_cast<uint32_t>(placement.outHeight), static_cast<uint32_t>(placement.outWidth),
                             imageType, KovaRaw::HOST_MEM, KovaRaw::UINT16);
    throwOnError(made);
    uint8_t* out = static_cast<uint8_t*>(cropBuffer->getPlaneData(KovaRaw::HOST_MEM, 0));
    const size_t outPitch = cropBuffer->getPitch();
    const size_t samplesPerPixel = static_cast<size_t>(source.getPlaneCount());
    // Counts bytes, at 2 per sample: x = 64 with 3 planes starts 384 bytes into the row.
    const size_t xOffset = static_cast<size_t>(placement.x) * samplesPerPixel * 2;
    // Clears whole rows, so the area around the placed picture is zero.
    std::memset(out, 0, outPitch * static_cast<size_t>(placement.outHeight));
    for (int row = 0; row < height; ++row) {
      const size_t outRow = static_cast<size_t>(row + placement.y);
      std::memcpy(out + outRow * outPitch + xOffset, plane + static_cast<size_t>(row) * pitch, lineBytes);
    }
    plane = out;
  } else if (pitch != lineBytes) {
    // Drops the padding between rows: with 1000 bytes of pixels in a pitch of 1024, each row moves
    // up against the one before it.
    packed.resize(lineBytes * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
      std::memcpy(packed.data() + static_cast<size_t>(row) * lineBytes, plane + static_cast<size_t>(row) * pitch,
                  lineBytes);
    plane = packed.data();
  }
  const ErrorValue result = texture->upload(plane);
  if (result.isError) throw result;
  sefra::draw::finish();
}

}  // namespace GuiComponents
