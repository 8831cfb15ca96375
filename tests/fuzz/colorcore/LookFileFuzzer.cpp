#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/cores/cicNoCamImageCore.h"

using namespace CameraImageCore;

namespace {

NoCamImageCore& core() {
  static NoCamImageCore instance(1, 3);
  return instance;
}

// The core's whole look as a file image with settings, or empty when it
// cannot be written.
std::vector<uint8_t> lookOf(NoCamImageCore& c) {
  unsigned size = 0;
  if (c.getLookDataSize(true, size) != 0) __builtin_trap();
  std::vector<uint8_t> bytes(size);
  if (c.writeLookFile(bytes.data(), true) != 0) __builtin_trap();
  return bytes;
}

// A refused image must leave the look exactly as it was; an accepted one
// must be written again and read back.
void readChecked(NoCamImageCore& c, const std::vector<uint8_t>& image) {
  const std::vector<uint8_t> before = lookOf(c);
  const void* target = c.targetColorSpace();
  if (c.readLookFile(image.data(), static_cast<unsigned>(image.size())) != 0) {
    if (lookOf(c) != before || c.targetColorSpace() != target) __builtin_trap();
    return;
  }
  const std::vector<uint8_t> again = lookOf(c);
  if (c.readLookFile(again.data(), static_cast<unsigned>(again.size())) != 0) __builtin_trap();
  if (lookOf(c) != again) __builtin_trap();
}

// The header peeks that browsers use on files they have not read: whatever
// they answer must lie inside the image.
void peekHeader(const std::vector<uint8_t>& image) {
  const char* name = nullptr;
  unsigned length = 0;
  if (Kova2LookFile::fileTargetColorSpaceName(image.data(), static_cast<unsigned>(image.size()), name, length)) {
    const auto* start = reinterpret_cast<const char*>(image.data());
    if (name < start || name + length > start + image.size()) __builtin_trap();
  }
  int value = 0;
  for (int feature = 0; feature < 4; ++feature) {
    (void)Kova2LookFile::lookFileFeature(image.data(), static_cast<unsigned>(image.size()), feature, value);
  }
}

}  // namespace

// Reads the input as a look file twice: as it is, then with its CRC made
// right so that the checks behind the CRC are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NoCamImageCore& c = core();
  c.resetLook();
  c.lookFile().setTargetColorSpace(ColorSpaceIndex::kRec1886);
  std::vector<uint8_t> image(data, data + size);
  peekHeader(image);
  readChecked(c, image);
  if (image.size() >= LookFile::kCrcStart) {
    writeLE32(image.data() + LookFile::kCrcOffset, c.lookFile().computeCrc(image.data(), image.size()));
    readChecked(c, image);
  }
  return 0;
}
