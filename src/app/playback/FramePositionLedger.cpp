/*
 * Keeps positions in a map sorted by render number, under one mutex for worker and GUI thread. The
 * shown render never falls, and moving it forgets the positions up to it.
 */
#include "app/playback/FramePositionLedger.h"

namespace LMR {

void FramePositionLedger::record(uint64_t render, const FramePosition& position) {
  std::lock_guard<std::mutex> lock(mMutex);
  mPositions[render] = position;
  // The lowest render comes first in the map, so a 65th entry pushes out the oldest.
  if (mPositions.size() > kKeptPositions) mPositions.erase(mPositions.begin());
}

std::optional<FramePosition> FramePositionLedger::takeShown(uint64_t render) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (render <= mShownRender) return std::nullopt;
  const auto found = mPositions.find(render);
  if (found == mPositions.end()) return std::nullopt;
  const FramePosition position = found->second;
  mShownRender = render;
  forgetUpTo(render);
  return position;
}

bool FramePositionLedger::showsAtOnce(uint64_t render) {
  std::lock_guard<std::mutex> lock(mMutex);
  // An equal render passes here, unlike in takeShown: with 7 shown, 7 passes and 6 is refused.
  if (render < mShownRender) return false;
  mShownRender = render;
  forgetUpTo(render);
  return true;
}

void FramePositionLedger::forgetUpTo(uint64_t render) {
  mPositions.erase(mPositions.begin(), mPositions.upper_bound(render));
}

}  // namespace LMR
