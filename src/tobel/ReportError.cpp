#include "tobel/ReportError.h"

#include "base/ErrorObject.h"

namespace Tobel {

namespace {

const Kova::DummyLogReplacement& imageLog() {
  // Built on first use and never destroyed, so that static objects of other
  // files can report during start-up and exit.
  static const auto* log = new Kova::DummyLogReplacement();
  return *log;
}

}  // namespace

void reportError(const std::string& message) { imageLog().reportError(message); }

}  // namespace Tobel
