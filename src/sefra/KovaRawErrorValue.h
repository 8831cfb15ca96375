#pragma once

#include "base/ErrorValue.h"

namespace KovaRaw {

// The raw-image code returns the program's error value; nothing in it throws.
using ErrorValue = ::ErrorValue;

}  // namespace KovaRaw
