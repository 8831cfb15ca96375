#include "guicomponents/LuminanceSlider.h"

#include "gui/KovaResource.h"
#include "guicomponents/BuiltInImage.h"

namespace GuiComponents {

namespace {

constexpr int kLength = 85;

}  // namespace

LuminanceSlider::LuminanceSlider(Gui::Object* parent, int orientation, bool inverted)
    : StripSlider(parent, builtInImage(*parent, &Gui::KovaResource::mSliderLuminanceImage),
                  orientation, inverted, "Luminance Slider", kLength) {}

LuminanceSlider::~LuminanceSlider() = default;

}  // namespace GuiComponents
