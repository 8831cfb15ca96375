#pragma once

#include <cstdint>

namespace Platform {

// Windows-numbered virtual key for an X keysym (the key's first-level
// symbol). Letters and digits give their upper-case ASCII value; named keys
// their Windows numbers; other keys 0xE0 plus the symbol's low five bits.
int virtualKeyForKeysym(std::uint32_t keysym);

// Whether the keysym is a Shift, Ctrl or Alt key (for "still held" checks).
bool isModifierKeysym(std::uint32_t keysym);

}  // namespace Platform
