#pragma once

#include <set>
#include <string>

// A 3D LUT export setting, and one row of the table of offered formats (where
// the colour space, size and CDL fields stay 0, 0 and false).
struct LutExportSettings {
  // An id of the colour-space table, also the index of the colour core's
  // display colour spaces.
  int colorSpaceId = 0;
  int lutSize = 0;
  bool includeCdl = false;
  std::string displayName;
  // The OpenColorIO baker's name of the format.
  std::string formatName;
  // Without the dot, as the baker gives it.
  std::string extension;
  std::set<int> lutSizes;
};
