#include "gui/FontKerning.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstdint>
#include <vector>

#include "base/ByteOrder.h"

namespace Gui {

namespace {

float kerningOf(FT_Face face, FT_UInt left, FT_UInt right) {
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
  return static_cast<float>(delta.x) / 64.0f;
}

// Character codes of the charmap, with their glyph indices, in code order.
std::vector<std::pair<int, FT_UInt>> charactersOf(FT_Face face) {
  std::vector<std::pair<int, FT_UInt>> characters;
  FT_UInt glyph = 0;
  FT_ULong code = FT_Get_First_Char(face, &glyph);
  while (glyph != 0) {
    characters.emplace_back(static_cast<int>(code), glyph);
    code = FT_Get_Next_Char(face, code, &glyph);
  }
  return characters;
}

unsigned readU16(const std::vector<FT_Byte>& table, size_t at) { return Kova::loadBig16(&table[at]); }

// FreeType's default kerning mode on an unscaled value: scaled to the size,
// damped below 25 pixels per em, rounded to whole pixels.
float scaledKerning(FT_Face face, FT_Short value) {
  const FT_Size_Metrics& metrics = face->size->metrics;
  FT_Pos x = FT_MulFix(value, metrics.x_scale);
  if (metrics.x_ppem < 25) x = FT_MulDiv(x, metrics.x_ppem, 25);
  return static_cast<float>((x + 32) & -64) / 64.0f;
}

// The glyph pairs and their unscaled values, read from the horizontal
// format-0 subtables. A subtable's 16-bit length field wraps for tables of
// more than 10,920 pairs (Open Sans has 18,694), and FreeType trusts it and
// drops the pairs past it; the pair count is what decides here.
std::map<std::pair<FT_UInt, FT_UInt>, FT_Short> glyphPairsOf(FT_Face face) {
  std::map<std::pair<FT_UInt, FT_UInt>, FT_Short> pairs;
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4) return pairs;
  std::vector<FT_Byte> table(length);
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0) return pairs;
  const unsigned subtables = readU16(table, 2);
  size_t at = 4;
  for (unsigned i = 0; i < subtables && at + 14 <= table.size(); ++i) {
    const unsigned coverage = readU16(table, at + 4);
    const unsigned count = readU16(table, at + 6);
    const size_t first = at + 14;
    if ((coverage >> 8) != 0) break;
    for (unsigned pair = 0; pair < count && first + 6 * pair + 6 <= table.size(); ++pair) {
      const size_t entry = first + 6 * pair;
      pairs.emplace(std::make_pair(readU16(table, entry), readU16(table, entry + 2)),
                    static_cast<FT_Short>(static_cast<int16_t>(readU16(table, entry + 4))));
    }
    at = first + 6 * static_cast<size_t>(count);
  }
  return pairs;
}

}  // namespace

FontKerning::Map FontKerning::fullWalk(FT_FaceRec_* face) {
  Map kerning;
  const auto characters = charactersOf(face);
  for (const auto& [left, leftGlyph] : characters) {
    for (const auto& [right, rightGlyph] : characters) {
      const float offset = kerningOf(face, leftGlyph, rightGlyph);
      if (offset != 0.0f) kerning[{left, right}] = offset;
    }
  }
  return kerning;
}

FontKerning::Map FontKerning::storedPairs(FT_FaceRec_* face) {
  std::multimap<FT_UInt, int> codesOfGlyph;
  for (const auto& [code, glyph] : charactersOf(face)) codesOfGlyph.emplace(glyph, code);
  Map kerning;
  for (const auto& [glyphs, value] : glyphPairsOf(face)) {
    const auto& [leftGlyph, rightGlyph] = glyphs;
    const float offset = scaledKerning(face, value);
    if (offset == 0.0f) continue;
    const auto lefts = codesOfGlyph.equal_range(leftGlyph);
    const auto rights = codesOfGlyph.equal_range(rightGlyph);
    for (auto left = lefts.first; left != lefts.second; ++left) {
      for (auto right = rights.first; right != rights.second; ++right) kerning[{left->second, right->second}] = offset;
    }
  }
  return kerning;
}

}  // namespace Gui
