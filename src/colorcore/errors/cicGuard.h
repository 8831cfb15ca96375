#pragma once

#include <exception>
#include <type_traits>

#include "colorcore/errors/cicReport.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

// How a public operation treats a standard-library exception from its body.
enum class CicStdClause {
  Report,     // "unexpected error from standard library: <what>"
  AsUnknown,  // falls into "unknown error"
};

// Runs the body of a public colour-core operation and turns every failure into
// an int result: a CicSignal gives its own code, anything else 999. Each
// failure is reported once. A body may return its own int code (0 = success).
template <class Body>
int cicGuard(const char* where, Body&& body, CicStdClause stdClause = CicStdClause::Report) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
      body();
      return 0;
    } else {
      return static_cast<int>(body());
    }
  } catch (const CicSignal& signal) {
    cicReportSignal(signal);
    return signal.code();
  } catch (const std::exception& error) {
    if (stdClause == CicStdClause::Report) {
      cicReport(where, "unexpected error from standard library: %s", error.what());
    } else {
      cicReport(where, "unknown error");
    }
    return 999;
  } catch (...) {
    cicReport(where, "unknown error");
    return 999;
  }
}

}  // namespace CameraImageCore
