// Resampling a LUT to another depth, by the entry at or below each sample
// position or by linear interpolation between the two neighbouring entries.

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "luts/KLlut.h"
#include "luts/KLlutInstances.h"

template <typename T>
ErrorValue KLlut<T>::resampleFrom(const KLlut* source, int depth, unsigned mode) {
  if (source == nullptr || source == this || source->isEmpty() || !source->hasStorage()) {
    return ErrorValue("KLlut<T>::resampleFrom: the source lut must be another lut with entries");
  }
  if (depth < 0) return ErrorValue("KLlut<T>::resampleFrom: invalid lut depth %d", depth);
  const uint32_t channels = source->m_numChan;
  const uint32_t sourceDepth = source->m_depth;
  ErrorValue result = resize(static_cast<int>(channels), depth);
  if (result.isError || isEmpty()) return result;
  if (mode != 0 && mode != 1) return ErrorValue("invalid lut interpolation mode %d", mode);

  const uint32_t last = sourceDepth - 1;
  for (uint32_t i = 0; i < m_depth; ++i) {
    // One target entry has no spacing to spread: it takes the first source entry.
    const double position = m_depth == 1 ? 0.0 : static_cast<double>(i) / (m_depth - 1) * last;
    const uint32_t lo = std::min(static_cast<uint32_t>(position), last);
    if (mode == 0 || lo + 1 > last) {
      const uint32_t k = mode == 0 ? lo : last;
      for (uint32_t c = 0; c < channels; ++c) m_chan[c][i] = source->m_chan[c][k];
      continue;
    }
    const uint32_t hi = lo + 1;
    for (uint32_t c = 0; c < channels; ++c) {
      const double value = source->m_chan[c][hi] * (position - lo) + source->m_chan[c][lo] * (hi - position);
      if constexpr (std::is_floating_point_v<T>) {
        m_chan[c][i] = static_cast<T>(value);
      } else {
        m_chan[c][i] = static_cast<T>(value + 0.5);
      }
    }
  }
  return ErrorValue();
}

#define KLLUT_INSTANTIATE_RESAMPLE(T) template ErrorValue KLlut<T>::resampleFrom(const KLlut<T>*, int, unsigned);

KLLUT_FOR_EACH_TYPE(KLLUT_INSTANTIATE_RESAMPLE)
