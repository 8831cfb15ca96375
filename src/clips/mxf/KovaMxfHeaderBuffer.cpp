// How large the header metadata buffer of a clip must be: the fixed sets and
// the static metadata region the clip metadata reserves ask for.
#include "clips/mxf/KovaMxfBuilder.h"

namespace {

constexpr uint64_t kFixedHeaderMetadata = 65536;

// RDD 18 sets: camera-unit items (types 9-12) and extended sets (13-16).
uint64_t rdd18_region(const uint32_t* r) {
  uint64_t camera = 0, extended = 0;
  for (uint32_t t = 9; t <= 12; ++t)
    if (r[t]) camera += r[t] + (t == 11 ? 61 : 39);
  for (uint32_t t = 13; t <= 16; ++t)
    if (r[t]) extended += r[t] + (t == 15 ? 55 : 35);
  uint64_t total = camera + extended + 138;
  if (camera == 0) total -= 98;
  if (extended == 0) total -= 40;
  return total;
}

// The maker's binary items (types 0-7) and the MPEG item (type 8).
uint64_t maker_region(const uint32_t* r) {
  uint64_t total = 0;
  for (uint32_t t = 0; t <= 7; ++t)
    if (r[t]) total += r[t] + 15;
  if (total) total += 42;
  if (r[8]) total += r[8] + 40;
  return total;
}

}  // namespace

uint64_t kovamxfb_header_buffer_size(const kovamxf_builder_t* builder) {
  if (!builder) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return 0;
  }
  const uint32_t* reserves = builder->config.metadata_reserves;
  uint64_t region = builder->metadata_scheme == 2 ? rdd18_region(reserves) : maker_region(reserves);
  return kFixedHeaderMetadata + region + builder->history.size();
}
