/*
 * Places a source texture in a larger output on the GPU, or hands the source back when nothing has
 * to be placed. place validates the box first, calls makeTexture only when its own texture is
 * absent or has another size, and then blits. The texture is kept between calls, so frames with an
 * unchanged box reuse it.
 */
#include "guicomponents/image/BoxTexture.h"

#include "base/ErrorValue.h"
#include "guicomponents/image/ImageBox.h"
#include "sefra/GlError.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"

namespace GuiComponents {

BoxTexture::~BoxTexture() = default;

void BoxTexture::makeTexture(const sefra::Texture& source, int32_t width, int32_t height, bool halfFloat) {
  // Created in a local object, so a failed create throws before this texture has been touched.
  sefra::Texture fresh(getGpu());
  ErrorValue result;
  if (halfFloat) {
    sefraTextureInternalFormat internal;
    internal.set(sefra::kInternalRgba16Float);
    sefraTextureExternalFormat external;
    external.set(sefra::kFormatRgba, sefra::kTypeHalfFloat);
    result = fresh.create(width, height, internal, external, sefra::kTextureRectangle, sefra::kFilterNearest,
                          sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
  } else {
    result = fresh.create(width, height, source.getColorPlanes(), sefra::kTextureRectangle, sefra::kFilterLinear,
                          sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
  }
  if (result.isError) throw result;
  static_cast<sefra::Texture&>(*this) = fresh;
}

sefra::Texture& BoxTexture::place(sefra::Texture& source, const ImageBox& box, bool& boxChanged, bool halfFloat) {
  if (box.isActive() &&
      (source.getWidth() != box.width || source.getHeight() != box.height || !box.fitsOutput()))
    throw ErrorValue("%s", kBoxMismatch);
  // With equal sizes the check above has already forced x and y to 0, so the source can stand for
  // the output.
  if (!box.isActive() || (box.outWidth == source.getWidth() && box.outHeight == source.getHeight())) return source;
  if (!isCreated() || getWidth() != box.outWidth || getHeight() != box.outHeight)
    makeTexture(source, box.outWidth, box.outHeight, halfFloat);
  {
    sefra::TextureBlitter::KeptBindings kept;
    blitter.attach(source, *this);
    // The blit covers only the box, so after a box change the old picture would remain visible
    // around it without this clear.
    if (boxChanged) {
      boxChanged = false;
      sefra::TextureBlitter::clearTarget();
    }
    sefra::TextureBlitter::copy(box.width, box.height, box.x, box.y);
  }
  sefra::checkGlError();
  return *this;
}

}  // namespace GuiComponents
