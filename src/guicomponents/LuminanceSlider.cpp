/*
 * Configures a StripSlider with the built-in luminance image and a fixed name and length, leaving
 * orientation and inversion to the caller and adding no behaviour of its own.
 */
#include "guicomponents/LuminanceSlider.h"

#include "gui/KovaResource.h"
#include "guicomponents/BuiltInImage.h"

namespace GuiComponents {

namespace {

constexpr int kLuminanceLength = 85;

}  // namespace

LuminanceSlider::LuminanceSlider(Gui::Object* parent, int orientation, bool inverted)
    : StripSlider(parent, builtInImage(*parent, &Gui::KovaResource::mSliderLuminanceImage),
                  orientation, inverted, "Luminance Slider", kLuminanceLength) {}

LuminanceSlider::~LuminanceSlider() = default;

}  // namespace GuiComponents
