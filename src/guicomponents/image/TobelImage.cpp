/*
 * Fills the planes of a 16-bit CPU frame by one of two routes: a texture is placed on the GPU and
 * read back plane by plane, or a planar raw image in host memory is copied on the CPU. Both routes
 * hold the image's mutex, let outputSize settle the result's size from the box, resize the planes
 * to it and only then write samples. Errors found before the resize therefore leave the previous
 * frame's planes as they were.
 */
#include "guicomponents/image/TobelImage.h"

#include <algorithm>
#include <cstring>

#include "base/ErrorValue.h"
#include "guicomponents/image/BoxTexture.h"
#include "guicomponents/image/ParallelCopy.h"
#include "sefra/Draw.h"
#include "sefra/GlError.h"
#include "sefra/KovaRawGenericImage.h"
#include "sefra/ScopedBind.h"
#include "sefra/ScopedTightPacking.h"
#include "sefra/TextureExternalFormat.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace GuiComponents {

namespace {

// The output size of a boxed copy from a source of the given size.
void outputSize(const ImageBox& box, int width, int height, int& outWidth, int& outHeight) {
  outWidth = width;
  outHeight = height;
  if (!box.isActive()) return;
  // Nothing is scaled here, so an active box has to have exactly the source's size; only its
  // position within the output is free.
  if (width != box.width || height != box.height || !box.fitsOutput()) throw ErrorValue("%s", kBoxMismatch);
  outWidth = box.outWidth;
  outHeight = box.outHeight;
}

}  // namespace

TobelImage::TobelImage(sefra::Gpu* gpu)
    : Image(gpu), image(std::make_unique<Tobel::img<unsigned short>>()), boxTexture(std::make_unique<BoxTexture>(gpu)) {}

TobelImage::TobelImage(sefra::Gpu* gpu, const Tobel::img<unsigned short>& source)
    : Image(gpu),
      image(std::make_unique<Tobel::img<unsigned short>>(source)),
      boxTexture(std::make_unique<BoxTexture>(gpu)) {}

// Defined here because the header only forward-declares BoxTexture, and unique_ptr needs the
// complete type to delete it.
TobelImage::~TobelImage() = default;

// An image without planes reports size 0.
int TobelImage::getWidth() const { return image->dc() > 0 ? image->dx() : 0; }
int TobelImage::getHeight() const { return image->dc() > 0 ? image->dy() : 0; }
int TobelImage::getPlaneCount() const { return image->dc(); }
int TobelImage::getChannelCount() const { return image->dc(); }
void TobelImage::setImageType(int) { throw ErrorValue("TobelImage works only with Planar type"); }
int TobelImage::getImageType() const { return 0; }
std::string TobelImage::getClassName() const { return "TobelImage"; }

Tobel::img<unsigned short>& TobelImage::getTobelImage() {
  // The caller gets a reference to the image's own planes, not a copy: the next copyDataFrom
  // resizes and overwrites them.
  synchronize();
  checkContext();
  return *image;
}

void TobelImage::resizePlanes(int planes, int height, int width) {
  Kova::Memory::StandardMemAllocator allocator;
  image->adjust(planes, height, width, Tobel::Alignment(1, 1, 0, 1, 0), allocator);
}

void TobelImage::copyDataFrom(sefra::Texture& source) {
  // A fourth plane is dropped, so an RGBA texture gives three planes.
  const int planes = std::min(source.getColorPlanes(), 3);
  std::lock_guard<std::mutex> lock(mutex);
  int outWidth = 0;
  int outHeight = 0;
  outputSize(box, source.getWidth(), source.getHeight(), outWidth, outHeight);
  sefra::Texture& placed = boxTexture->place(source, box, boxChanged, dataType == 1);
  resizePlanes(planes, outHeight, outWidth);
  {
    sefra::scoped_tight_packing pack;
    sefra::scoped_bind bound(&placed, 0);
    for (int k = 0; k < planes; ++k)
      sefra::draw::readTexturePlane(placed.getTarget(), k, placed.getExternalFormat().getType(), (*image)[k].line(0));
    sefra::checkGlError();
  }
  sefra::draw::finish();
}

void TobelImage::copyDataFrom(KovaRaw::KovaRawGenericImage& source) {
  if (source.getImageType() != KovaRaw::PLANAR) throw ErrorValue("TobelImage::copyDataFrom invalid source image type");
  std::lock_guard<std::mutex> lock(mutex);
  const int planes = std::min(source.getMemoryPlaneCount(), 3);
  const int width = static_cast<int>(source.getWidth());
  const int height = static_cast<int>(source.getHeight());
  // All plane pointers are fetched and checked before the resize, so a source without host memory
  // throws while the old frame is still whole.
  const void* sourcePlanes[3] = {};
  for (int k = 0; k < planes; ++k) {
    sourcePlanes[k] = source.getPlaneData(KovaRaw::HOST_MEM, k);
    if (!sourcePlanes[k]) throw ErrorValue("TobelImage::copyDataFrom needs a raw image in host memory");
  }
  int outWidth = 0;
  int outHeight = 0;
  outputSize(box, width, height, outWidth, outHeight);
  resizePlanes(planes, outHeight, outWidth);
  const size_t pitch = source.getPitch();
  // Two bytes per sample: a row 1920 samples wide has 3840 bytes, while the pitch may be larger.
  const size_t lineBytes = static_cast<size_t>(width) * 2;
  const bool placed = box.isActive() && (outWidth != width || outHeight != height);
  // The row copies below write only inside the box, so samples of an earlier placement would stay
  // visible around it. The planes are zeroed once per box change, and clearing the flag spares the
  // following frames the work.
  if (placed && boxChanged) {
    boxChanged = false;
    for (int k = 0; k < planes; ++k)
      std::memset((*image)[k].line(0), 0, static_cast<size_t>(outHeight) * (*image)[k].aoiLineLen());
  }
  for (int k = 0; k < planes; ++k) {
    Tobel::matrix<unsigned short>& plane = (*image)[k];
    const size_t planeLine = static_cast<size_t>(plane.aoiLineLen());
    // With equal line lengths the plane goes over as one block, any row padding included.
    // Otherwise, for instance with a source pitch of 4096 against plane lines of 3840 bytes, each
    // row is copied on its own.
    if (!placed && pitch == planeLine) {
      parallelCopy(plane.line(0), sourcePlanes[k], static_cast<size_t>(height) * pitch, threadPool);
      continue;
    }
    const int x = placed ? box.x : 0;
    const int y = placed ? box.y : 0;
    parallelCopyRows(plane.line(y) + x, planeLine, sourcePlanes[k], pitch, lineBytes, static_cast<size_t>(height),
                     threadPool);
  }
}

}  // namespace GuiComponents
