#pragma once

#include "gui/Object.h"

namespace Gui {
class Png;
}

namespace LMR {

// Base of the in and out brackets under the timeline's track. Both share one
// image, the in bracket in its left half and the out bracket in its right;
// the overlap offset narrows each bracket toward the other when in and out
// point fall on one frame.
class FrameMarker : public Gui::Object {
 public:
  explicit FrameMarker(Gui::Object* parent);
  ~FrameMarker() override;

  void setOverlapOffset(int offset) { mOverlapOffset = offset; }
  int getOverlapOffset() const { return mOverlapOffset; }

 protected:
  Gui::Png* mImage;
  int mOverlapOffset = 0;
};

}  // namespace LMR
