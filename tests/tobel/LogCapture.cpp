/*
 * Collects log messages by acting as an output of the logger for as long as it lives:
 * beforeWrite() opens an entry and write() appends to the latest one, so a message delivered in
 * pieces counts once.
 */
#include "LogCapture.h"

#include "base/BasicLogger.h"

LogCapture::LogCapture() : BasicLoggerOutput("capture") {
  BasicLogger::setConsoleLevels(false);
  BasicLogger::instance()->addOutput(this);
}

LogCapture::~LogCapture() {
  BasicLogger::resetOutputs();
  BasicLogger::setConsoleLevels(true);
}

void LogCapture::beforeWrite(const char*) { captured.emplace_back(); }

void LogCapture::write(const char* text) {
  // Before the first beforeWrite(), or right after clear(), there is no entry to append to and the
  // text is dropped.
  if (!captured.empty()) captured.back() += text;
}

int LogCapture::count(const std::string& part) const {
  int n = 0;
  for (const std::string& entry : captured)
    if (entry.find(part) != std::string::npos) ++n;
  return n;
}
