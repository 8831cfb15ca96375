#include "app/panel/SaturationByHueGroup.h"

#include "gui/KovaResource.h"

namespace LMR {

namespace {

using Resource = Gui::KovaResource;

constexpr VideoSliderGroup::SliderSpec kSliders[] = {
    {"Saturation", 5040, 0.0, 2.0, 1.0, false, &Resource::mSliderSaturationImage},
    {"Red", 5061, 0.0, 2.0, 1.0, false, &Resource::mSliderRedImageLMR},
    {"Yellow", 5062, 0.0, 2.0, 1.0, false, &Resource::mSliderYellowImageLMR},
    {"Green", 5063, 0.0, 2.0, 1.0, false, &Resource::mSliderGreenImageLMR},
    {"Cyan", 5064, 0.0, 2.0, 1.0, false, &Resource::mSliderCyanImageLMR},
    {"Blue", 5065, 0.0, 2.0, 1.0, false, &Resource::mSliderBlueImageLMR},
    {"Magenta", 5066, 0.0, 2.0, 1.0, false, &Resource::mSliderMagentaImageLMR},
};

}  // namespace

SaturationByHueGroup::SaturationByHueGroup(Gui::Object* parent, LookModel& model)
    : VideoSliderGroup(parent, model, "Saturation by Hue Parameters", kSliders) {}

SaturationByHueGroup::~SaturationByHueGroup() = default;

void SaturationByHueGroup::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  placeFrame(width, height);
  // The video saturation takes the whole height, the hues leave 40 pixels.
  int x = placeUnit(kGlobalSaturation, 10, 50, height) + 40;
  int previousWidth = placeUnit(kRed, x, 50, height - 40);
  for (size_t hue = kYellow; hue <= kMagenta; ++hue) {
    x += previousWidth + 20;
    previousWidth = placeUnit(hue, x, 50, height - 40);
  }
}

}  // namespace LMR
