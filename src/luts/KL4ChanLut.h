#pragma once

#include "luts/KLlut.h"

// A LUT of 4 channels.
template <typename T>
class KL4ChanLut : public KLlut<T> {
 public:
  explicit KL4ChanLut(int depth = KLlut<T>::kDefaultDepth) : KLlut<T>(4, depth) {}
};
