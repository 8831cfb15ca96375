/*
 * Copies the first three channels of a LUT into a new one, placing each entry at its index with
 * the two low bytes exchanged.
 */
#include "luts/SwapShortLutIdx.h"

#include "base/LogFrontEnds.h"

KL3ChanLut<unsigned int>* SwapShortLutIdx(const KLlut<unsigned int>* source) {
  if (source == nullptr) {
    logError("SwapShortLutIdx: input (%p) pointer is NULL.", static_cast<const void*>(source));
    return nullptr;
  }
  if (source->getNumChan() < 3 || !source->hasStorage()) {
    logError("SwapShortLutIdx: input lut needs 3 channels with entries.");
    return nullptr;
  }
  auto* swapped = new KL3ChanLut<unsigned int>();
  if (!swapped->hasStorage()) {
    delete swapped;
    return nullptr;
  }
  const uint32_t depth = source->getDepth();
  for (uint32_t i = 0; i < depth; ++i) {
    // Index 0x0102 goes to 0x0201; bits above the low 16 are dropped.
    const uint32_t k = ((i & 0xffu) << 8) | ((i >> 8) & 0xffu);
    for (unsigned c = 0; c < 3; ++c) swapped->getChannel(c)[k] = source->getValue(c, i);
  }
  return swapped;
}
