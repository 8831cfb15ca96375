/*
 * Compares two metadata containers member by member and stops at the first difference.
 * KMC_CONTAINER_MEMBERS expands to one check per listed member, each going through sameField to
 * the sameValue overload that fits its type. The two frame line blocks are compared last, by their
 * own nested loops.
 */
#include <string_view>

#include "metadata/xmp/KovaMetadataContainer.h"

namespace Kmc {

namespace {

template <class T>
bool sameValue(const T& a, const T& b) {
  return a == b;
}

// Compares the quotients, so 24/1 equals 48/2 although their terms differ.
bool sameValue(const Rational& a, const Rational& b) {
  return double(a.n) / double(a.d) == double(b.n) / double(b.d);
}

bool sameValue(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }

bool sameValue(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool sameValue(const Direction& a, const Direction& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

template <class T>
bool sameField(const Field<T>& a, const Field<T>& b) {
  // Two unset fields are equal whatever values they hold, and a set field never equals an unset
  // one.
  if (!a.set || !b.set) return a.set == b.set;
  return sameValue(a.value, b.value);
}

bool sameFrameLines(const FrameLineBlock& a, const FrameLineBlock& b) {
  if (!sameField(a.fileName, b.fileName)) return false;
  for (int line = 0; line < 3; ++line) {
    if (!sameField(a.lines[line].number, b.lines[line].number) || !sameField(a.lines[line].name, b.lines[line].name))
      return false;
    for (int value = 0; value < 6; ++value)
      if (!sameField(a.lines[line].values[value], b.lines[line].values[value])) return false;
  }
  return true;
}

// Settings of the look and the noise reduction that are left out of the
// comparison.
constexpr bool comparedMember(std::string_view name) {
  // The names must match the members' spelling, since the macro passes each one as #name.
  return name != "LookLiveGrading" && name != "NoiseReductionMode" && name != "NoiseReductionStrength" &&
         name != "NoiseReductionApplied";
}

}  // namespace

bool KovaMetadataContainer::operator==(const KovaMetadataContainer& other) const {
#define KMC_COMPARE_MEMBER(type, name, initial) \
  if (comparedMember(#name) && !sameField(name, other.name)) return false;
  KMC_CONTAINER_MEMBERS(KMC_COMPARE_MEMBER)
#undef KMC_COMPARE_MEMBER
  return sameFrameLines(frameLineFile1, other.frameLineFile1) && sameFrameLines(frameLineFile2, other.frameLineFile2);
}

}  // namespace Kmc
