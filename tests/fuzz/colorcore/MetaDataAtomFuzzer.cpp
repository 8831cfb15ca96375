#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Md5.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/maths/cicByteOrder.h"

using namespace CameraImageCore;

namespace {

// The first input byte picks the key, the rest is the atom.
constexpr const char* kKeys[] = {
    "com.kova.camera.look.video_param",
    "com.kova.camera.look.video_param_with_target_colorspace",
    "com.kova.camera.look.video_param_v2",
    "com.apple.proapps.color.asc-cdl",
    "com.kova.camera.look.lut3d",
    "com.kova.camera.look.lut3d.master",
    "com.kova.camera.look.lut3d_with_cdl",
    "com.kova.camera.look.lut3d_with_cdl.master",
    "com.kova.camera.look.information",
    "com.kova.kovaraw.lut3d",
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
constexpr size_t kRawKey = kKeyCount - 1;

NoCamImageCore& core() {
  static NoCamImageCore instance(1, 3);
  return instance;
}

std::vector<uint8_t> lookOf(NoCamImageCore& c) {
  unsigned size = 0;
  if (c.getLookDataSize(true, size) != 0) __builtin_trap();
  std::vector<uint8_t> bytes(size);
  if (c.writeLookFile(bytes.data(), true) != 0) __builtin_trap();
  return bytes;
}

// A refused atom must leave the look and the target exactly as they were;
// an accepted one must be written back under its key.
void readChecked(NoCamImageCore& c, const char* key, const std::vector<uint8_t>& atom) {
  const std::vector<uint8_t> before = lookOf(c);
  const void* target = c.targetColorSpace();
  if (c.setMetaDataAtom(key, atom.data(), static_cast<unsigned>(atom.size())) != 0) {
    if (lookOf(c) != before || c.targetColorSpace() != target) __builtin_trap();
    return;
  }
  unsigned size = 0;
  if (c.getMetaDataAtomSize(key, size) != 0) __builtin_trap();
  std::vector<uint8_t> again(size);
  if (size != 0 && c.getMetaDataAtom(key, again.data()) != 0) __builtin_trap();
}

}  // namespace

// The raw atom is read a second time with its digest made right, so that the
// checks behind the digest are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  NoCamImageCore& c = core();
  c.resetLook();
  c.lookFile().setTargetColorSpace(ColorSpaceIndex::kRec1886);
  const size_t which = data[0] % kKeyCount;
  std::vector<uint8_t> atom(data + 1, data + size);
  readChecked(c, kKeys[which], atom);
  if (which == kRawKey && atom.size() >= 36) {
    uint32_t stated = 0;
    readLE32(atom.data() + 16, stated);
    const size_t end = stated >= 36 && stated <= atom.size() ? stated : atom.size();
    Md5 md5;
    md5.update(atom.data() + 36, end - 36);
    md5.finish(atom.data() + 20);
    readChecked(c, kKeys[which], atom);
  }
  return 0;
}
