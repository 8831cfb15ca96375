/*
 * Turns the atom into a single change of the look file, its target colour space, which a reset
 * puts back to Rec. 1886.
 */
#include "colorcore/atoms/cicKova2VideoCdlLutHandler.h"

#include "colorcore/atoms/cicAtomBytes.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"

namespace CameraImageCore {

Kova2VideoCdlLutHandler::Kova2VideoCdlLutHandler(Kova2ImageCore& core)
    : Kova2LutHandler(core, NodeId::kFullLookLutRec709, NodeId::kFullLookLut) {}

void Kova2VideoCdlLutHandler::read(const void* buffer, unsigned size) {
  // The null pointer stands where the sample table would go, as no samples are kept here.
  core().lookFile().setTargetColorSpace(readAtom(AtomBytes(buffer, size), nullptr));
}

void Kova2VideoCdlLutHandler::reset() {
  core().lookFile().setTargetColorSpace(ColorSpaceIndex::kRec1886);
}

}  // namespace CameraImageCore
