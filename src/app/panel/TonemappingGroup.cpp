#include "app/panel/TonemappingGroup.h"

#include "gui/KovaResource.h"

namespace LMR {

namespace {

using Resource = Gui::KovaResource;

constexpr VideoSliderGroup::SliderSpec kTonemappingSliders[] = {
    {"Gamma", 5051, 0.5, 2.0, 1.0, false, &Resource::mSliderLuminanceImage},
    {"Black Gamma", 4001, 0.0, 1.0, 0.5, false, &Resource::mSliderLuminanceImage},
    {"Knee", 4002, 0.0, 1.0, 0.5, true, &Resource::mSliderLuminanceImage},
};

}  // namespace

TonemappingGroup::TonemappingGroup(Gui::Object* parent, LookModel& model)
    : VideoSliderGroup(parent, model, "Tonemap Parameters", kTonemappingSliders) {
  mName = "LMR Video Parameter Tab";
}

TonemappingGroup::~TonemappingGroup() = default;

void TonemappingGroup::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  placeFrame(width, height);
  // The gamma unit takes the whole height, the others leave 40 pixels.
  const int x = placeUnit(kGamma, 10, 50, height) + 40;
  const int blackGammaWidth = placeUnit(kBlackGamma, x, 70, height - 40);
  placeUnit(kKnee, x + blackGammaWidth + 30, 50, height - 40);
}

}  // namespace LMR
