#pragma once

#include "gui/Object.h"

namespace Gui {
class Png;
}

namespace LMR {

// The play head over the timeline's track: its image stretched over the
// object, five pixels below its top.
class Playhead : public Gui::Object {
 public:
  explicit Playhead(Gui::Object* parent);
  ~Playhead() override;

  void drawEvent() override;

 private:
  Gui::Png* mImage;
};

}  // namespace LMR
