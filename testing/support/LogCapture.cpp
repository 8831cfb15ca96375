#include "support/LogCapture.h"

#include "base/BasicLogger.h"

namespace TestSupport {

LogCapture::LogCapture() {
  // The logger first: its creation makes the console output that is silenced.
  BasicLogger* logger = BasicLogger::instance();
  BasicLogger::setConsoleLevels(false);
  logger->addOutput(this);
}

LogCapture::~LogCapture() {
  BasicLogger::resetOutputs();
  BasicLogger::setConsoleLevels(true);
}

}  // namespace TestSupport
