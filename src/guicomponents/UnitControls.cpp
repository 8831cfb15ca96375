/*
 * Builds the reset button and switches a unit's group, slider, button and value field on or off as
 * one.
 */
#include "guicomponents/UnitControls.h"

#include "gui/Button.h"
#include "gui/Group.h"
#include "gui/KovaResource.h"
#include "gui/Slider.h"
#include "guicomponents/BuiltInImage.h"
#include "guicomponents/SliderValue.h"

namespace GuiComponents::UnitControls {

std::unique_ptr<Gui::Button> makeResetButton(Gui::Object* parent, const std::string& tooltip) {
  auto button = std::make_unique<Gui::Button>(parent);
  button->setIcon(builtInImage(*parent, &Gui::KovaResource::mIconReload), 1, Gui::Xy<int>(0, 0));
  button->adjustSize();
  // Must follow adjustSize, which would otherwise replace the fixed size with one of its own.
  button->resize(28, 22);
  if (!tooltip.empty()) button->setToolTip(tooltip, 1.5);
  return button;
}

void setEnabled(bool on, Gui::Group& group, Gui::Slider& slider, Gui::Button& button, SliderValue* field) {
  group.setEnabled(on);
  if (on) {
    slider.unlockInput();
  } else {
    slider.lockInput();
  }
  button.setEnabled(on);
  // Only the text colour changes here; the field itself is not disabled by this call.
  if (field) field->setTextColor(on ? kEnabledColor : kDisabledColor);
}

}  // namespace GuiComponents::UnitControls
