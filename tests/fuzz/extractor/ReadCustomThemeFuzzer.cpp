/*
 * Passes the input bytes, embedded zeros included, to the theme reader as one string; the
 * extractor persists across runs, while the groups start empty each time.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "extractor/CustomThemeReader.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/MetaDataGroup.h"

// The input as theme XML text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MetaDataExtractor extractor;
  std::vector<MetaDataGroup> groups;
  bool ok = false;
  CustomThemeReader(extractor).readCustomTheme(groups, std::string(reinterpret_cast<const char*>(data), size), false,
                                               ok);
  return 0;
}
