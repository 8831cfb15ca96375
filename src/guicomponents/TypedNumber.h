#pragma once

#include <optional>
#include <string_view>

namespace GuiComponents {

// How much of a typed text must be the number: all of it (blanks around it
// aside), or only its beginning, as while the user is still typing it.
enum class TypedExtent { kWhole, kBeginning };

// Reads a number as a user types it into a field, alike under every locale:
// a point or a comma is the decimal mark ("0,97" is 0.97), a sign may lead.
// Empty text, text that is not such a number, a number outside the type's
// range and infinities or NaN read as nothing, never as some other value.
std::optional<double> readTypedDouble(std::string_view text, TypedExtent extent);
std::optional<int> readTypedInt(std::string_view text, TypedExtent extent);

}  // namespace GuiComponents
