#pragma once

// Predicts a slice's size at 3^d times its last scale from the statistics of
// its last coding, and interpolates scales and sizes between two predictions
// (16.16 fixed point throughout).

#include <cstdint>

struct ProResEncoderSlice;
struct ProResSizeEstimate;

struct ProResSizeModelTables {
  int32_t pow3[1024];   // 65536 x 3^(i/1024)
  int32_t sqrtT[1024];  // 65536 x sqrt(i/1024)
  int32_t log3T[1024];  // 65536 x log3(i/1024), 0 at 0
};
const ProResSizeModelTables& proResSizeModelTables();
// The level weights by threshold step.
extern const int32_t kProResLevelWeights[8];

// Fills and returns the slice's estimate d (1..6).
const ProResSizeEstimate& proResEstimateSliceSize(ProResEncoderSlice* slice, int32_t d);
// The 16.16 scale between qLow and 3 qLow at which size s is reached.
int64_t proResInterpolateScale(int64_t s, int64_t qLow, int64_t sLow, int64_t qHigh, int64_t sHigh);
// The size at scale q between qLow (size sLow) and 3 qLow (size sHigh).
int64_t proResInterpolateSize(int64_t q, int64_t qLow, int64_t sLow, int64_t sHigh);
