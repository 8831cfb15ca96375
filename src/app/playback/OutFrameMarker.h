#pragma once

#include "app/playback/FrameMarker.h"

namespace LMR {

// The out point's bracket: the right half of the marker image.
class OutFrameMarker : public FrameMarker {
 public:
  explicit OutFrameMarker(Gui::Object* parent);
  ~OutFrameMarker() override;

  void drawEvent() override;
};

}  // namespace LMR
