/*
 * Moves ten look parameters between the core and an atom, with one id table for writing, reading
 * and resetting, so that a position means the same parameter in all three.
 */
#include "colorcore/atoms/cicKova2ParamListHandler.h"

#include <cstring>

#include "colorcore/atoms/cicAtomBytes.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicByteOrder.h"

namespace CameraImageCore {

namespace {

constexpr const char* kParamListWhere = CIC_WHERE("cicKova2LookParamHandler", 52);
constexpr uint16_t kParamListVersion = 1;

}  // namespace

Kova2ParamListHandler::Kova2ParamListHandler(Kova2ImageCore& core, const int* ids)
    : Kova2MetaDataHandler(core), ids_(ids) {}

void Kova2ParamListHandler::write(void* buffer) {
  float values[kCount];
  // Fetched before the buffer is touched, so a parameter that fails leaves it as it was.
  getParameters(ids_, values, kCount);
  auto* p = static_cast<uint8_t*>(buffer);
  std::memset(p, 0, kSize);
  p = writeBE16(p, kParamListVersion);
  p = writeBE16(p, 0);
  for (float v : values) p = AtomBytes::writeBeFloat(p, v);
}

void Kova2ParamListHandler::read(const void* buffer, unsigned size) {
  const AtomBytes atom(buffer, size);
  atom.require(0, kSize);
  if (atom.be16(0) > kParamListVersion) throw CicSignal(14, kParamListWhere, "Unknown version of metadata!");
  float values[kCount];
  // The values follow the two 16-bit words: i = 0 starts at byte 4 and i = 9 at byte 40, which
  // ends at 44.
  for (int i = 0; i < kCount; ++i) values[i] = atom.beFloat(4 + 4 * i);
  setParameters(ids_, values, kCount);
}

void Kova2ParamListHandler::reset() { resetParameters(ids_, kCount); }

}  // namespace CameraImageCore
