#pragma once

#include <map>
#include <utility>

struct FT_FaceRec_;

namespace Gui {

// Kerning offsets in pixels between character codes of a sized face, only the
// non-zero ones. The full walk asks FreeType for every pair of the charmap;
// the stored-pairs walk asks only for the pairs the face's 'kern' table holds
// and gives the same map in a fraction of the time.
class FontKerning {
 public:
  using Map = std::map<std::pair<int, int>, float>;

  static Map fullWalk(FT_FaceRec_* face);
  static Map storedPairs(FT_FaceRec_* face);
};

}  // namespace Gui
