#pragma once

#include <string>

#include "metadata/RawConverterMetaData.h"

// The raw converter's settings a DPX sequence was rendered with, from the
// frame on which they first apply.
struct RenderSettingsRecord {
  int frameIndex = 0;
  RawConverterMetaData block{};
  std::string text;
};
