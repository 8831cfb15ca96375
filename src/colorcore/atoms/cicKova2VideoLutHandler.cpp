/*
 * Takes both the target colour space and the sample table from an atom, and owns that table for as
 * long as the core points into it.
 */
#include "colorcore/atoms/cicKova2VideoLutHandler.h"

#include "colorcore/atoms/cicAtomBytes.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/lookfile/cicKova2LookFile.h"

namespace CameraImageCore {

namespace {

constexpr const char* kVideoLutWhere = CIC_WHERE("cicKova2VideoLutHandler", 48);

}  // namespace

Kova2VideoLutHandler::Kova2VideoLutHandler(Kova2ImageCore& core)
    : Kova2LutHandler(core, NodeId::kLookLutRec709, NodeId::kLookLut) {}

Kova2VideoLutHandler::~Kova2VideoLutHandler() = default;

void Kova2VideoLutHandler::read(const void* buffer, unsigned size) {
  std::vector<uint16_t> samples;
  const int index = readAtom(AtomBytes(buffer, size), &samples);
  core().lookFile().setTargetColorSpace(index);
  // The core gets the address of the local table's storage. The swap below hands that same storage
  // to lut_ without moving it, so the address stays good after return; a copy would leave the core
  // with a freed one.
  const int code = core().setUser3DLut(NodeId::kLookLut, kMeshSize, samples.data(), 0, kFullScale);
  if (code != 0) throw CicSignal(code, kVideoLutWhere, "Error by setting the user 3D lut!");
  // The core now borrows the new table; the previous one can go.
  lut_.swap(samples);
}

void Kova2VideoLutHandler::reset() {
  core().lookFile().setTargetColorSpace(ColorSpaceIndex::kRec1886);
  // The core lets go of the table first, since the lines below may free its storage.
  core().clearUser3DLut(NodeId::kLookLut);
  lut_.clear();
  lut_.shrink_to_fit();
}

}  // namespace CameraImageCore
