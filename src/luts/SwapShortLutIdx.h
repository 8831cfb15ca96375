#pragma once

#include "luts/KL3ChanLut.h"

// From a 3-channel LUT indexed by 16-bit codes, the LUT indexed by the same
// codes with their two bytes exchanged, so that samples read in the other byte
// order index it directly. The caller owns the result; null (and a log line)
// for a missing source or one without three channels of entries.
KL3ChanLut<unsigned int>* SwapShortLutIdx(const KLlut<unsigned int>* source);
