#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "extractor/ExtractorParts.h"

// Realigns the lens-data section of a report with its frames: the lens data
// a camera records lag behind the picture by the frames the report's middle
// row names.
class LensLag {
 public:
  explicit LensLag(const ExtractorParts& parts) : parts(parts) {}

  // Shifts the lens-data columns of every row of a report up by the lag the
  // report's middle row names and sets their lag values to 0, then writes it
  // under the first free name made from path. Returns the name written.
  std::string realignLensData(const std::string& path, std::istream& report, const std::vector<std::string>& keys);

 private:
  ExtractorParts parts;
};
