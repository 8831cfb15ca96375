#include "app/panel/SaturationByHueGroup.h"

#include <iterator>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "gui/KovaResource.h"

namespace LMR {

namespace {

using Resource = Gui::KovaResource;
namespace Id = CameraImageCore::ParameterId;
namespace Table = CameraImageCore::LookParameterTable;

constexpr VideoSliderGroup::SliderSpec kSliders[] = {
    {Table::editableRow(Id::kVideoSaturation), "Saturation", false, &Resource::mSliderSaturationImage},
    {Table::editableRow(Id::kSaturationRed), "Red", false, &Resource::mSliderRedImageLMR},
    {Table::editableRow(Id::kSaturationYellow), "Yellow", false, &Resource::mSliderYellowImageLMR},
    {Table::editableRow(Id::kSaturationGreen), "Green", false, &Resource::mSliderGreenImageLMR},
    {Table::editableRow(Id::kSaturationCyan), "Cyan", false, &Resource::mSliderCyanImageLMR},
    {Table::editableRow(Id::kSaturationBlue), "Blue", false, &Resource::mSliderBlueImageLMR},
    {Table::editableRow(Id::kSaturationMagenta), "Magenta", false, &Resource::mSliderMagentaImageLMR},
};
static_assert(std::size(kSliders) == SaturationByHueGroup::kMagenta + 1, "one slider a place of the layout");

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
