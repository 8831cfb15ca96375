#pragma once

#include <cstdint>
#include <string>

#include <OpenEXR/ImfRational.h>

namespace KovaRawMeta {
struct VfxInformation;
}

namespace Kmc {

// An optional member: the value counts only while set is true.
template <class T>
struct Field {
  T value{};
  bool set = false;

  void assign(const T& newValue) {
    value = newValue;
    set = true;
  }
};

struct Vec2 {
  float x = 0;
  float y = 0;
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  // The section's "Camera X/Y/Z" words, each component truncated toward zero
  // (NaN and values beyond 32 bits give INT32_MIN).
  void writeHeaderPosition(KovaRawMeta::VfxInformation& section) const;
};

struct Location : Vec3 {
  // Exact float equality: a NaN coordinate never compares equal.
  bool operator==(const Location& other) const;
};

// A direction vector; deliberately not a Vec3.
struct Direction {
  float x = 0;
  float y = 0;
  float z = 0;
};

// A rectangle by two opposite corners in pixel coordinates.
struct Box {
  Vec2 min;
  Vec2 max;

  bool operator==(const Box& other) const;
};

// CIE 1931 xy of the three primaries and the white point.
struct Chromaticities {
  Vec2 red;
  Vec2 green;
  Vec2 blue;
  Vec2 white;

  static Chromaticities makeAcesAp0();
  // The camera's wide gamut with the D65 white point.
  static Chromaticities makeKWG();
  // ITU-R BT.709 primaries with D65.
  static Chromaticities makeRec709Preset();

  // Component by component in the order red, green, blue, white; exact
  // float equality, so a NaN component never compares equal.
  bool operator==(const Chromaticities& other) const;
};

using Rational = Imf::Rational;

// Word 0: eight BCD digits hh mm ss ff; word 1: frame count from 00:00:00:00;
// word 2: bit 31 drop-frame, bits 0..30 the rate times 1000; word 3 unused.
struct TimecodeRecord {
  uint32_t words[4] = {0, 0, 0, 0};

  // All four words, the drop-frame bit included.
  bool operator==(const TimecodeRecord& other) const;
};

struct FrameLine {
  Field<int32_t> number;
  Field<std::string> name;
  Field<uint16_t> values[6];
};

// A frame-line file and its three lines; filled from the raw camera header,
// never from XMP.
struct FrameLineBlock {
  Field<std::string> fileName;
  FrameLine lines[3];
};

}  // namespace Kmc
