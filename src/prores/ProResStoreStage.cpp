#include "prores/ProResStoreStage.h"

#include "prores/ProResKernelSelection.h"
#include "prores/ProResPixelFormat.h"
#include "prores/ProResV216Converters.h"
#include "prores/ProResYcbcr16Kernels.h"

void proResStoreRow(const ProResKernelSelection& selection, const uint8_t* intermediate, int32_t intermediatePitch,
                    const uint8_t* alpha, int32_t alphaPitch, uint8_t* destination, int32_t destinationRowBytes,
                    int32_t width, int32_t rows, int32_t matrix) {
  if (selection.directStore) return;
  const uint32_t format = selection.target->pixelFormat;
  if (format == ProResFormat::kV210) {
    proResPackW216ToV210(intermediate, intermediatePitch, destination, destinationRowBytes, width, rows);
    return;
  }
  const ProResRowConverter converter = proResSelectV216Converter(format, selection.alphaPresent != 0);
  if (converter != nullptr)
    converter(intermediate, intermediatePitch, alpha, alphaPitch, destination, destinationRowBytes, width, rows,
              matrix);
}
