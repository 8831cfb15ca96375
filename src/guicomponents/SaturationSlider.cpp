/*
 * Sets up a StripSlider with the built-in saturation image, inversion off and a fixed length.
 */
#include "guicomponents/SaturationSlider.h"

#include "gui/KovaResource.h"
#include "guicomponents/BuiltInImage.h"

namespace GuiComponents {

namespace {

// Becomes the width when orientation is 0, otherwise the height.
constexpr int kSaturationLength = 105;

}  // namespace

SaturationSlider::SaturationSlider(Gui::Object* parent, int orientation)
    : StripSlider(parent, builtInImage(*parent, &Gui::KovaResource::mSliderSaturationImage),
                  orientation, false, "Saturation Slider", kSaturationLength) {}

SaturationSlider::~SaturationSlider() = default;

}  // namespace GuiComponents
