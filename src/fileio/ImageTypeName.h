#pragma once

#include <cstdint>

namespace Kova::Trelo {

// The name of an image type id ("DPX" for 4), or null for an id without one.
const char* imageTypeName(int32_t id);

}  // namespace Kova::Trelo
