#include "gui/StillParts.h"

#include <utility>

#include "gui/RedrawRequest.h"
#include "sefra/OffscreenLayer.h"

namespace Gui {

namespace {

// The frame of a change and the one that settles what laid itself out while
// it was drawn.
constexpr int kRedrawsAfterChange = 2;

}  // namespace

StillParts::StillParts() : mLayer(std::make_unique<sefra::OffscreenLayer>()) {}

StillParts::~StillParts() = default;

bool StillParts::prepare(int width, int height, std::vector<const Object*> pictured) {
  const bool changed = RedrawRequest::takeStillChange();
  if (changed || width != mWidth || height != mHeight || pictured != mPictured) {
    mRedrawsDue = kRedrawsAfterChange;
  }
  mWidth = width;
  mHeight = height;
  mPictured = std::move(pictured);
  mCopied = false;
  if (mRedrawsDue >= kRedrawsAfterChange) return false;
  if (!mLayer->reserve(width, height)) {
    mRedrawsDue = kRedrawsAfterChange;
    return false;
  }
  mCopied = mRedrawsDue == 0;
  return true;
}

void StillParts::drawn() {
  if (mRedrawsDue > 0) --mRedrawsDue;
}

void StillParts::forget() {
  mRedrawsDue = kRedrawsAfterChange;
  mCopied = false;
}

}  // namespace Gui
