#pragma once

#include "app/panel/VideoSliderGroup.h"

namespace LMR {

// "Saturation by Hue Parameters": the video saturation, then the saturation
// of red, yellow, green, cyan, blue and magenta.
class SaturationByHueGroup : public VideoSliderGroup {
 public:
  enum Slider { kGlobalSaturation, kRed, kYellow, kGreen, kCyan, kBlue, kMagenta };

  SaturationByHueGroup(Gui::Object* parent, LookModel& model);
  ~SaturationByHueGroup() override;

  void setSize(int width, int height) override;
};

}  // namespace LMR
