#pragma once

#include "luts/KLlut.h"

// A LUT of 3 channels.
template <typename T>
class KL3ChanLut : public KLlut<T> {
 public:
  explicit KL3ChanLut(int depth = KLlut<T>::kDefaultDepth) : KLlut<T>(3, depth) {}
};
