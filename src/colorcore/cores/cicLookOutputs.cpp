/*
 * Keeps local copies of a core's look exports and renews those that are stale. refresh walks the
 * slots, compares each node's change counter with the remembered one and sends stale nodes through
 * take, which fills the buffer behind the matching accessor. One failing export does not stop the
 * rest.
 */
#include "colorcore/cores/cicLookOutputs.h"

#include <cstddef>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicCameraImageCore.h"

namespace CameraImageCore {

// take hands out raw pointers, so these sizes must match what it requests: 3 * 65,536 = 196,608
// pre-LUT values and 3 * 33^3 = 107,811 lattice values.
LookOutputs::LookOutputs()
    : slots_{{NodeId::kCdlPreLuts, kPreLuts, false, 0},
             {NodeId::kCdlSaturation, kSaturation, false, 0},
             {NodeId::kLookLut, kLookLut, false, 0},
             {NodeId::kNormalisation, kNormalisation, false, 0}},
      preLuts_(static_cast<size_t>(3) * kPreLutSize),
      lookLut_(static_cast<size_t>(3) * kLatticeSize * kLatticeSize * kLatticeSize) {}

int LookOutputs::refresh(CameraImageCore& core, unsigned& refreshed) {
  refreshed = 0;
  if (&core != core_) {
    forget();
    core_ = &core;
  }
  int result = 0;
  for (Slot& slot : slots_) {
    // Read before the export: if the node changes meanwhile, the older count is remembered and the
    // next refresh takes it again.
    const int count = core.getNodeChangeCount(slot.node);
    if (slot.taken && count == slot.seen) continue;
    const int code = take(core, slot.node);
    if (code != 0) {
      if (result == 0) result = code;
      continue;
    }
    slot.taken = true;
    slot.seen = count;
    refreshed |= slot.bit;
  }
  return result;
}

void LookOutputs::forget() {
  for (Slot& slot : slots_) slot.taken = false;
}

int LookOutputs::take(CameraImageCore& core, int node) {
  switch (node) {
    case NodeId::kCdlPreLuts:
      return core.getRgbLut16(node, kPreLutSize, preLuts_.data(), true, kFullScale);
    case NodeId::kCdlSaturation:
      return core.getMatrix(node, saturation_);
    case NodeId::kLookLut:
      return core.get3DLut16(node, kLatticeSize, lookLut_.data(), 0, kFullScale);
    default:
      return core.getGainOffset(node, &normalisation_);
  }
}

}  // namespace CameraImageCore
