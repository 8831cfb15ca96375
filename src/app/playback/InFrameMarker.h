#pragma once

#include "app/playback/FrameMarker.h"

namespace LMR {

// The in point's bracket: the left half of the marker image.
class InFrameMarker : public FrameMarker {
 public:
  explicit InFrameMarker(Gui::Object* parent);
  ~InFrameMarker() override;

  void drawEvent() override;
};

}  // namespace LMR
