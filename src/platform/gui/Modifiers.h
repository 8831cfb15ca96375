#pragma once

#include <cstdint>

namespace Platform {

// Modifier bits of key and mouse messages, as the toolkit counts them.
using Modifiers = std::uint8_t;
constexpr Modifiers kModifierShift = 1;
constexpr Modifiers kModifierCtrl = 2;
constexpr Modifiers kModifierAlt = 4;

constexpr Modifiers modifierBits(bool shift, bool ctrl, bool alt) {
  return static_cast<Modifiers>((shift ? kModifierShift : 0) | (ctrl ? kModifierCtrl : 0) |
                                (alt ? kModifierAlt : 0));
}

}  // namespace Platform
