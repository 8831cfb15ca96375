#pragma once

#include <cstdint>
#include <string>

namespace KovaRawMeta {

// Text that is safe to show: valid UTF-8 sequences stay, every control byte
// (NUL and DEL included) and every byte outside a valid sequence becomes '?'.
std::string displayText(const std::string& text);

// A fixed-size text field of the header: "--" when no byte holds anything but
// 0x00 or 0xFF, else the bytes before the first NUL (at most size), shown as
// displayText.
std::string fieldText(const uint8_t* bytes, int size);

}  // namespace KovaRawMeta
