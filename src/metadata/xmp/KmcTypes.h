#pragma once

#include <cstdint>
#include <string>

#include <OpenEXR/ImfRational.h>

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
};

struct Location : Vec3 {};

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
};

struct Chromaticities {
  Vec2 red;
  Vec2 green;
  Vec2 blue;
  Vec2 white;
};

using Rational = Imf::Rational;

// Word 0: eight BCD digits hh mm ss ff; word 1: frame count from 00:00:00:00;
// word 2: bit 31 drop-frame, bits 0..30 the rate times 1000; word 3 unused.
struct Timecode {
  uint32_t words[4] = {0, 0, 0, 0};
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
