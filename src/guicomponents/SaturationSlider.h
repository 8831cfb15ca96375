#pragma once

#include "guicomponents/StripSlider.h"

namespace GuiComponents {

// A strip-image slider drawn from the built-in saturation ramp; never inverted.
class SaturationSlider : public StripSlider {
 public:
  SaturationSlider(Gui::Object* parent, int orientation);
  ~SaturationSlider() override;
};

}  // namespace GuiComponents
