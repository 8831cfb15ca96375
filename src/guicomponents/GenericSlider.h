#pragma once

#include "guicomponents/StripSlider.h"

namespace GuiComponents {

// A strip-image slider drawn from any strip image.
class GenericSlider : public StripSlider {
 public:
  GenericSlider(Gui::Object* parent, Gui::Png* image, int orientation, bool inverted);
  ~GenericSlider() override;
};

}  // namespace GuiComponents
