/*
 * Counts mappings of the texture: each successful map adds one and returns the new count, while an
 * unmap acts only if given exactly the current count.
 */
#include "guicomponents/image/ImageTexture.h"

#include "base/ErrorValue.h"

namespace GuiComponents {

namespace {
const char* const kSource = "guicomponents/image/ImageTexture";
}

int32_t ImageTexture::mapToDevice() {
  if (mapCount == 0 && !deviceRegistered && *ownerDeviceInterop)
    throw ErrorValue("Compiled without CUDA: %s:%d", kSource, __LINE__);
  return ++mapCount;
}

void ImageTexture::unmapFromDevice(int32_t count) {
  if (count != mapCount) return;
  if (deviceRegistered) throw ErrorValue("Compiled without CUDA: %s:%d", kSource, __LINE__);
  mapCount = 0;
}

}  // namespace GuiComponents
