#pragma once

#include "app/panel/VideoSliderGroup.h"

namespace LMR {

// "Tonemap Parameters": gamma, black gamma and knee (the knee's slider runs
// the other way round).
class TonemappingGroup : public VideoSliderGroup {
 public:
  enum Slider { kGamma, kBlackGamma, kKnee };

  TonemappingGroup(Gui::Object* parent, LookModel& model);
  ~TonemappingGroup() override;

  void setSize(int width, int height) override;
};

}  // namespace LMR
