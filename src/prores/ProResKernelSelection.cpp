/*
 * Decides which pair of store kernels writes a frame's macroblocks and in which layout.
 * proResSelectOutputKernel first settles the store format, which differs from the target format
 * when a row intermediate has to be converted afterwards, and then tries the 8-bit writers before
 * the full-size 4:2:2 or 4:4:4 tables. A combination without a writer ends with kernelA null,
 * which callers have to check.
 */
#include "prores/ProResKernelSelection.h"

#include "prores/ProResPixelFormat.h"
#include "prores/ProResRgb444Kernels.h"
#include "prores/ProResV216Converters.h"
#include "prores/ProResY416R4flKernels.h"
#include "prores/ProResYcbcr16Kernels.h"
#include "prores/ProResYcbcr8Kernels.h"

using namespace ProResFormat;

namespace {

void choose(ProResKernelSelection* selection, const ProResKernelPair& pair, int32_t streaming) {
  selection->kernelA = pair.general;
  selection->kernelB = pair.aligned;
  selection->streamingStores = streaming;
}

// With 4:2:2 chroma these targets are not written directly by a kernel here; the macroblocks go to
// a V216 intermediate first.
bool substitutesV216(uint32_t format) {
  return format == kArgb || format == kBgra || format == kR10k || format == kB64a || format == kL302 ||
         format == kN302 || format == kR210 || format == kRgb48 || format == kRgba64;
}

void choose422(ProResKernelSelection* selection) {
  switch (selection->storeFormat) {
    case kV216:
      // storeFormat is kV216 both for a real V216 target and for the intermediate, so directStore
      // tells them apart. A 4:2:2 frame for kL302 passes both tests without a choice and keeps
      // kernelA null.
      if (selection->directStore)
        choose(selection, proResStore422ToV216, 1);
      else if (selection->target->pixelFormat != kL302)
        // The intermediate for the RGB formats; 'l302' has no converter.
        choose(selection, proResStore422ToV216Intermediate, 0);
      break;
    // Also reached for a kV210 target, whose rows are stored as W216 first.
    case kW216:
      choose(selection, proResStore422ToW216, 0);
      break;
    case kY416:
      choose(selection, selection->alphaPresent ? proResStore422ToY416Alpha : proResStore422ToY416, 1);
      break;
    case kR4fl:
      choose(selection, selection->alphaPresent ? proResStore422ToR4flAlpha : proResStore422ToR4fl, 1);
      break;
    default:
      break;
  }
}

// At 4:4:4 the RGB targets have kernels of their own and need no intermediate. kRgb48 and kRgba64
// use one kernel whether or not alpha is present, and a format without a case, such as kL302,
// keeps kernelA null.
void choose444(ProResKernelSelection* selection) {
  switch (selection->storeFormat) {
    case kV216:
      choose(selection, proResStore444ToV216, 1);
      break;
    case kW216:
      choose(selection, proResStore444ToW216, 0);
      break;
    case kB64a:
      choose(selection, selection->alphaPresent ? proResStore444ToB64aAlpha : proResStore444ToB64a, 1);
      break;
    case kRgb48:
      choose(selection, proResStore444ToRgb48, 1);
      break;
    case kRgba64:
      choose(selection, proResStore444ToRgba64, 1);
      break;
    case kR10k:
      choose(selection, proResStore444ToR10k, 1);
      break;
    case kR210:
      choose(selection, proResStore444ToR210, 1);
      break;
    case kN302:
      choose(selection, proResStore444ToN302, 1);
      break;
    case kArgb:
      choose(selection, selection->alphaPresent ? proResStore444ToArgbAlpha : proResStore444ToArgb, 1);
      break;
    case kBgra:
      choose(selection, selection->alphaPresent ? proResStore444ToBgraAlpha : proResStore444ToBgra, 1);
      break;
    case kY416:
      choose(selection, selection->alphaPresent ? proResStore444ToY416Alpha : proResStore444ToY416, 1);
      break;
    case kR4fl:
      choose(selection, selection->alphaPresent ? proResStore444ToR4flAlpha : proResStore444ToR4fl, 1);
      break;
    default:
      break;
  }
}

}  // namespace

void proResSelectOutputKernel(ProResKernelSelection* selection, const ProResDecodeTarget* target, int32_t chromaFormat,
                              int32_t hshift, int32_t vshift, uint8_t alphaPresent) {
  *selection = ProResKernelSelection{};
  // The selection has just been reset, so both kernels are null until choose() runs.
  selection->target = target;
  selection->chromaFormat = chromaFormat;
  selection->alphaPresent = alphaPresent;
  selection->directStore = 1;
  selection->storeFormat = target->pixelFormat;
  // Applies to either chroma format, unlike the V216 substitution below, which is for 4:2:2 alone.
  if (target->pixelFormat == kV210) {
    selection->storeFormat = kW216;
    selection->directStore = 0;
  } else if (chromaFormat == 2 && substitutesV216(target->pixelFormat)) {
    selection->storeFormat = kV216;
    selection->directStore = 0;
  }
  // Counts bytes in the store format, not the target format, and for the reduced width: hshift 1
  // leaves 8 pixels of every 16. The alignment condition of kernelB is judged by this value.
  selection->bytesPer16Pixels = (16 >> hshift) * proResBytesPerPixel(selection->storeFormat);
  // The 8-bit Y'CbCr formats have writers for every reduction.
  const ProResKernelPair ycbcr8 =
      proResSelectYcbcr8Pair(target->pixelFormat, chromaFormat, hshift, vshift, alphaPresent != 0);
  // Tested before the reduction check below, so half and smaller sizes are possible for these
  // formats only.
  if (ycbcr8.general != nullptr) {
    choose(selection, ycbcr8, 0);
    return;
  }
  // No other writer has a reduced form: they read and write full-size
  // macroblocks, so a reduced picture would be misread and overrun its rows.
  if (hshift != 0 || vshift != 0) return;
  // Any other chroma format falls through and leaves kernelA null.
  if (chromaFormat == 2)
    choose422(selection);
  else if (chromaFormat == 3)
    choose444(selection);
}
