#pragma once

#include <memory>

namespace CameraImageCore {

class DisplayColorSpace;

// The registry of the eight target colour spaces. Their names are the target
// names stored in look files and clip metadata.
class ColorSpaces {
 public:
  static constexpr int kCount = 8;
  static constexpr const char* kRec1886Name = "com.apple.proapps.colorspace.rec1886";

  ColorSpaces();
  ~ColorSpaces();
  ColorSpaces(const ColorSpaces&) = delete;
  ColorSpaces& operator=(const ColorSpaces&) = delete;

  // Entry 0 to 7; null otherwise.
  DisplayColorSpace* colorSpace(int index) const;
  // The first entry answering to the name (or its second name); null if none.
  DisplayColorSpace* find(const char* name) const;

  // A fresh copy of registry entry index (0 to 7; null otherwise).
  static std::unique_ptr<DisplayColorSpace> createEntry(int index);

 private:
  std::unique_ptr<DisplayColorSpace> entries_[kCount];
};

}  // namespace CameraImageCore
