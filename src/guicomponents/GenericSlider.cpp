/*
 * Fixes the name and the length of 85 for a strip slider; image, orientation and inversion come
 * from the caller.
 */
#include "guicomponents/GenericSlider.h"

namespace GuiComponents {

namespace {

constexpr int kLength = 85;

}  // namespace

GenericSlider::GenericSlider(Gui::Object* parent, Gui::Png* image, int orientation, bool inverted)
    : StripSlider(parent, image, orientation, inverted, "Generic Slider", kLength) {}

GenericSlider::~GenericSlider() = default;

}  // namespace GuiComponents
