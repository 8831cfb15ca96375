#pragma once

#include "guicomponents/StripSlider.h"

namespace GuiComponents {

// A strip-image slider drawn from the built-in luminance ramp.
class LuminanceSlider : public StripSlider {
 public:
  LuminanceSlider(Gui::Object* parent, int orientation, bool inverted);
  ~LuminanceSlider() override;
};

}  // namespace GuiComponents
