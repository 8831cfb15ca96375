/*
 * Formats a message once, under the logger's mutex, and offers the same text to its outputs in the
 * order they were added. A line appears where the level is on in both the logger and the output.
 */
#include "base/vesta/BasicLogger.h"

#include <cstdarg>
#include <cstdio>

namespace VestaLogging {

BasicLogger::BasicLogger() = default;

BasicLogger::~BasicLogger() = default;

void BasicLogger::log(int level, const char* format, ...) {
  std::lock_guard<std::mutex> guard(lock);
  char text[kBufferSize] = {};
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  for (const auto& output : outputs) {
    if (switches.isOn(level)) output->writeEntry(level, text);
  }
}

void BasicLogger::setLevelEnabled(int level, bool on) {
  std::lock_guard<std::mutex> guard(lock);
  for (const auto& output : outputs) output->setLevelEnabled(level, on);
  switches.set(level, on);
}

// Takes no lock itself, because setLevelEnabled locks the same non-recursive mutex on each pass.
void BasicLogger::setAllLevelsEnabled(bool on) {
  for (int level = 0; level < kLevelCount; ++level) setLevelEnabled(level, on);
}

void BasicLogger::addOutput(BasicLoggerOutput* output) {
  if (output == nullptr) return;
  std::lock_guard<std::mutex> guard(lock);
  outputs.emplace_back(output);
}

}  // namespace VestaLogging
