#pragma once

#include <cstdint>

#include "platform/gui/Modifiers.h"

namespace Gui {

// Modifier bits of key and mouse events: those of the window messages.
using Platform::Modifiers;
using Platform::kModifierAlt;
using Platform::kModifierCtrl;
using Platform::kModifierShift;

// Mouse buttons of press and release events.
constexpr int kButtonLeft = 0;
constexpr int kButtonRight = 1;

// One wheel notch in the y of the wheel delta.
constexpr double kWheelNotch = 10.0;

// Key codes; every one of them comes with the special-key flag set.
namespace Key {
constexpr std::uint8_t Other = 0;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t Return = 13;
constexpr std::uint8_t Escape = 27;
constexpr std::uint8_t Delete = 31;
constexpr std::uint8_t Left = 128;
constexpr std::uint8_t Up = 129;
constexpr std::uint8_t Right = 130;
constexpr std::uint8_t Down = 131;
constexpr std::uint8_t Alt = 132;
constexpr std::uint8_t F1 = 133;
constexpr std::uint8_t F12 = 144;
constexpr std::uint8_t Shift = 145;
constexpr std::uint8_t Ctrl = 146;
}  // namespace Key

}  // namespace Gui
