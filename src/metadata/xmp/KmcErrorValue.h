#pragma once

#include "base/ErrorValue.h"

namespace Kmc {

// The XMP mapping reports through the program's error value: success is no
// error, code 0 and an empty text.
using ErrorValue = ::ErrorValue;

}  // namespace Kmc
