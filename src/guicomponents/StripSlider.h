#pragma once

#include <string>

#include "gui/Slider.h"

namespace Gui {
class Png;
}  // namespace Gui

namespace GuiComponents {

// An integer slider drawn from one strip image: the track is the strip's
// left part, the handle its rightmost 13-pixel column. A vertical slider draws
// the same strip turned by a quarter, its values growing upwards.
class StripSlider : public Gui::Slider {
 public:
  StripSlider(Gui::Object* parent, Gui::Png* image, int orientation, bool inverted, const std::string& name,
              int length);
  ~StripSlider() override;

  void drawEvent() override;
  int computePreferredHeight() override;
  // The handle's offset along the track in pixels, measured from the far end
  // when inverted; 0 when the range holds a single value.
  int stripHandlePosition() const;
};

}  // namespace GuiComponents
