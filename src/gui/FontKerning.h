#pragma once

#include <map>
#include <utility>

struct FT_FaceRec_;

namespace Gui {

// Kerning offsets in pixels between character codes of a sized face, only the
// non-zero ones. The full walk asks FreeType for every pair of the charmap;
// the stored-pairs walk reads the pairs the face's 'kern' table holds and
// scales them as FreeType does, in a fraction of the time. It also keeps the
// pairs FreeType loses to a wrapped subtable length.
class FontKerning {
 public:
  using Map = std::map<std::pair<int, int>, float>;

  static Map fullWalk(FT_FaceRec_* face);
  static Map storedPairs(FT_FaceRec_* face);
};

}  // namespace Gui
