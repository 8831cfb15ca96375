/*
 * Carries the video parameters and the target colour space in one big-endian atom. The values have
 * fixed places and the registry name comes last, so the name alone decides the atom's size.
 * Reading finds the colour space by that name and uses its length to confirm the size; the core
 * changes only after all checks.
 */
#include "colorcore/atoms/cicKova2LookParamV2Handler.h"

#include <cstring>

#include "colorcore/atoms/cicAtomBytes.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/cores/cicVideoParameters.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace CameraImageCore {

namespace {

#define V2_WHERE(line) CIC_WHERE("cicKova2LookParamV2Handler", line)

constexpr uint16_t kLookParamV2Version = 2;
constexpr int kFirstVersionCount = 10;
static_assert(Kova2LookParamV2Handler::kValueCount <= VideoParameters::kCount,
              "the atom's values are places of the video record");

// The name starts at 86, two bytes before the 88 counted here, so at least two zero bytes always
// follow it. A name of 34 bytes gives 88 + 36 = 124 and ends at 120.
unsigned sizeForName(unsigned nameLength) {
  return static_cast<unsigned>(Kova2LookParamV2Handler::kHeaderSize + AtomBytes::roundUp4(nameLength));
}

}  // namespace

Kova2LookParamV2Handler::Kova2LookParamV2Handler(Kova2ImageCore& core)
    : Kova2MetaDataHandler(core) {}

unsigned Kova2LookParamV2Handler::atomSize() {
  return sizeForName(static_cast<unsigned>(core().targetColorSpace()->nameLength()));
}

void Kova2LookParamV2Handler::write(void* buffer) {
  float values[kValueCount];
  getParameters(VideoParameters::kIds.data(), values, kValueCount);
  const DisplayColorSpace* target = core().targetColorSpace();
  const unsigned nameLength = static_cast<unsigned>(target->nameLength());
  const unsigned size = sizeForName(nameLength);
  auto* p = static_cast<uint8_t*>(buffer);
  std::memset(p, 0, size);
  p = writeBE32(p, size);
  p = writeBE16(p, kLookParamV2Version);
  p = writeBE16(p, 0);
  for (float v : values) p = AtomBytes::writeBeFloat(p, v);
  p = writeBE16(p, static_cast<uint16_t>(nameLength));
  std::memcpy(p, target->name(), nameLength);
}

void Kova2LookParamV2Handler::read(const void* buffer, unsigned size) {
  const AtomBytes atom(buffer, size);
  atom.require(0, kHeaderSize);
  const uint32_t atomSize = atom.be32(0);
  if (atom.be16(4) > kLookParamV2Version) throw CicSignal(14, V2_WHERE(88), "Unknown version of metadata!");
  atom.require(0, atomSize);
  // Must precede the subtraction below, which would wrap around for a size under 86.
  if (atomSize < kHeaderSize) {
    throw CicSignal(3, V2_WHERE(96), "Wrong size of the header in the structure");
  }
  const int index = colorSpaceByPrefix(atom.text(kNameOffset, atomSize - kNameOffset));
  if (atomSize != sizeForName(colorSpaceNameLength(index))) {
    throw CicSignal(3, V2_WHERE(96), "Wrong size of the header in the structure");
  }
  // The name stands at the same offset in either version; only the number of values taken differs.
  // With an older version the values from the eleventh on are not set and keep what the core has.
  const int count = atom.be16(4) == kLookParamV2Version ? kValueCount : kFirstVersionCount;
  float values[kValueCount];
  for (int i = 0; i < count; ++i) values[i] = atom.beFloat(8 + 4 * i);
  requireFiniteValues(values, count);

  core().lookFile().setTargetColorSpace(index);
  setParameters(VideoParameters::kIds.data(), values, count);
}

void Kova2LookParamV2Handler::reset() {
  resetParameters(VideoParameters::kIds.data(), kValueCount);
  core().lookFile().setTargetColorSpace(ColorSpaceIndex::kRec1886);
}

}  // namespace CameraImageCore
