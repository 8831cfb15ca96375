/*
 * Supplies the comparisons, colour presets and header write behind the plain value types. Equality
 * has no tolerance, so values that went through rounding may differ. The header write turns floats
 * into whole numbers first, so fractions cannot be read back from the section.
 */
#include "metadata/xmp/KmcTypes.h"

#include "base/ByteOrder.h"
#include "base/FloatToInt.h"
#include "metadata/HeaderSections.h"

namespace Kmc {

namespace {

bool sameVec2(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }

// The cast keeps the two's-complement bits, so -2 is stored as FE FF FF FF.
void storeWord(uint8_t* at, int32_t value) { Kova::storeLittle32(at, static_cast<uint32_t>(value)); }

}  // namespace

// Fills bytes 20 to 31 and leaves the rest of the section alone; -12.9 is stored as -12.
void Vec3::writeHeaderPosition(KovaRawMeta::VfxInformation& section) const {
  storeWord(section.bytes + 20, Kova::truncateToInt32(x));
  storeWord(section.bytes + 24, Kova::truncateToInt32(y));
  storeWord(section.bytes + 28, Kova::truncateToInt32(z));
}

bool Location::operator==(const Location& other) const {
  return x == other.x && y == other.y && z == other.z;
}

bool Box::operator==(const Box& other) const { return sameVec2(min, other.min) && sameVec2(max, other.max); }

Chromaticities Chromaticities::makeAcesAp0() {
  return {{0.7347f, 0.2653f}, {0.0f, 1.0f}, {0.0001f, -0.0770f}, {0.32168f, 0.33767f}};
}

Chromaticities Chromaticities::makeKWG() {
  return {{0.684f, 0.313f}, {0.221f, 0.848f}, {0.0861f, -0.102f}, {0.3127f, 0.329f}};
}

Chromaticities Chromaticities::makeRec709Preset() {
  return {{0.64f, 0.33f}, {0.30f, 0.60f}, {0.15f, 0.06f}, {0.3127f, 0.329f}};
}

// Word 3 counts too, so records with equal time and rate differ when it does.
bool TimecodeRecord::operator==(const TimecodeRecord& other) const {
  return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
         words[3] == other.words[3];
}

bool Chromaticities::operator==(const Chromaticities& other) const {
  return sameVec2(red, other.red) && sameVec2(green, other.green) && sameVec2(blue, other.blue) &&
         sameVec2(white, other.white);
}

}  // namespace Kmc
