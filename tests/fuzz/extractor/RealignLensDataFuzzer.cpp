#include <cstdint>
#include <sstream>
#include <string>

#include "extractor/LensLag.h"
#include "extractor/MetaDataExtractor.h"

// The input's first byte picks the separator and frame-line output, the rest
// is a report text: quotes, missing columns, odd lags and short rows must
// only change what is shifted, never read outside a line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char kSeparators[] = {',', ';', '\t'};
  MetaDataExtractor extractor;
  extractor.setCsvSeparator(std::string(1, kSeparators[data[0] % 3]));
  extractor.setFramelineOutput((data[0] & 4) != 0);
  extractor.setLensSectionBorders("Lens Focus Distance", "Lens Linear Iris");
  std::stringstream report(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  LensLag(extractor.parts()).realignLensData("/dev/null", report, {"None", "None"});
  return 0;
}
