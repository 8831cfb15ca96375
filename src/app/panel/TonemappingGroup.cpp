/*
 * Supplies three slider specifications to VideoSliderGroup, which builds and connects the units,
 * and then only lays them out from left to right.
 */
#include "app/panel/TonemappingGroup.h"

#include <iterator>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "gui/KovaResource.h"

namespace LMR {

namespace {

using Resource = Gui::KovaResource;
namespace Id = CameraImageCore::ParameterId;
namespace Table = CameraImageCore::LookParameterTable;

// The order must follow the Slider enum, because setSize addresses units by those values. The
// assertion below checks the count, not the order.
constexpr VideoSliderGroup::SliderSpec kTonemappingSliders[] = {
    {Table::editableRow(Id::kVideoGamma), "Gamma", false, &Resource::mSliderLuminanceImage},
    {Table::editableRow(Id::kBlackGamma), "Black Gamma", false, &Resource::mSliderLuminanceImage},
    {Table::editableRow(Id::kKnee), "Knee", true, &Resource::mSliderLuminanceImage},
};
static_assert(std::size(kTonemappingSliders) == TonemappingGroup::kKnee + 1, "one slider a place of the layout");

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
  // Each x builds on the width the previous unit really took. If the units take the widths asked
  // for, gamma spans 10 to 60, black gamma starts at 50 + 40 = 90 and knee at 90 + 70 + 30 = 190.
  const int blackGammaWidth = placeUnit(kBlackGamma, x, 70, height - 40);
  placeUnit(kKnee, x + blackGammaWidth + 30, 50, height - 40);
}

}  // namespace LMR
