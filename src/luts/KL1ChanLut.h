#pragma once

#include "luts/KLlut.h"

// A LUT of 1 channel.
template <typename T>
class KL1ChanLut : public KLlut<T> {
 public:
  explicit KL1ChanLut(int depth = KLlut<T>::kDefaultDepth) : KLlut<T>(1, depth) {}
};
