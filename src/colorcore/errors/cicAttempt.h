#pragma once

#include "base/ErrorValue.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

// The colour core's edge for the libraries above it: runs a call into the
// core and gives a CicSignal raised by it as the program's error value, with
// the signal's code and its message as it stands. Other failures pass through.
template <class Body>
ErrorValue cicAttempt(Body&& body) {
  try {
    body();
  } catch (const CicSignal& signal) {
    return ErrorValue(signal.code(), "%s", signal.message());
  }
  return ErrorValue();
}

}  // namespace CameraImageCore
