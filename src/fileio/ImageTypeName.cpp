/*
 * Maps an image type id to a fixed name through a table indexed by the id, with null in the gaps.
 */
#include "fileio/ImageTypeName.h"

namespace Kova::Trelo {

const char* imageTypeName(int32_t id) {
  static const char* const names[] = {nullptr, "CIN",   "PICT",      "SGI",     "DPX", "TIFF",   "TGA",
                                      "AYUV",  "SHMEM", nullptr,     "RAND",    "FULLFRAME", "TORVISK",
                                      "YUV",   "YUV",   "VZQ",       nullptr,   nullptr, "VESTA", nullptr,
                                      "OPENEXR"};
  // The table covers ids 0 to 20, so -1 and 21 both give null.
  if (id < 0 || id >= static_cast<int32_t>(sizeof names / sizeof names[0])) return nullptr;
  return names[id];
}

}  // namespace Kova::Trelo
