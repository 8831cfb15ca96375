#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Gui {
class Button;
class Group;
class Object;
class Slider;
}  // namespace Gui

namespace GuiComponents {

class SliderValue;

// Pieces the grading units share.
namespace UnitControls {

constexpr uint32_t kEnabledColor = 0xd7d7d7ff;
constexpr uint32_t kDisabledColor = 0x808080ff;
constexpr uint32_t kHighlightColor = 0x0097f2ff;
constexpr uint32_t kLabelColor = 0x919191ff;

// The 28 x 22 reset button with the built-in reload icon; an empty tooltip
// gives none.
std::unique_ptr<Gui::Button> makeResetButton(Gui::Object* parent, const std::string& tooltip);
// Group, slider input and button on or off together; the field, when given,
// is coloured to match.
void setEnabled(bool on, Gui::Group& group, Gui::Slider& slider, Gui::Button& button, SliderValue* field);

}  // namespace UnitControls

}  // namespace GuiComponents
