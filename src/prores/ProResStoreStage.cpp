/*
 * Finishes a macroblock row after its kernels have run. With direct stores the pixels are already
 * in place, and only the 4:2:2 chroma seams of Y416 and R4fl are mended; otherwise the row
 * intermediate is converted, by the v210 packer or by a converter looked up for the format.
 */
#include "prores/ProResStoreStage.h"

#include "prores/ProResKernelSelection.h"
#include "prores/ProResPixelFormat.h"
#include "prores/ProResV216Converters.h"
#include "prores/ProResY416R4flKernels.h"
#include "prores/ProResYcbcr16Kernels.h"

void proResStoreRow(const ProResKernelSelection& selection, const uint8_t* intermediate, int32_t intermediatePitch,
                    const uint8_t* alpha, int32_t alphaPitch, uint8_t* destination, int32_t destinationRowBytes,
                    int32_t width, int32_t rows, int32_t matrix) {
  const uint32_t format = selection.target->pixelFormat;
  if (selection.directStore) {
    // 4:2:2 chroma of the last pixel of each macroblock needs the next one.
    if (selection.chromaFormat == 2 && format == ProResFormat::kY416)
      proResFixY416ChromaSeams(destination, destinationRowBytes, width, rows);
    else if (selection.chromaFormat == 2 && format == ProResFormat::kR4fl)
      proResFixR4flChromaSeams(destination, destinationRowBytes, width, rows);
    return;
  }
  // The v210 packer takes neither alpha nor the colour matrix.
  if (format == ProResFormat::kV210) {
    proResPackW216ToV210(intermediate, intermediatePitch, destination, destinationRowBytes, width, rows);
    return;
  }
  // Without a converter for the format the destination row is left untouched.
  const ProResRowConverter converter = proResSelectV216Converter(format, selection.alphaPresent != 0);
  if (converter != nullptr)
    converter(intermediate, intermediatePitch, alpha, alphaPitch, destination, destinationRowBytes, width, rows,
              matrix);
}
