#pragma once

#include <cstdint>

// The raw converter's settings block of a DPX user data area, 140 bytes as
// stored; textLength settings bytes follow it in the older layouts.
struct RawConverterMetaData {
  char name[32];
  uint32_t version;
  int32_t textLength;
  char creator[100];
};

static_assert(sizeof(RawConverterMetaData) == 140);
