/*
 * Formats printf-style messages and hands them to the process's BasicLogger. The four numbered
 * front ends differ only in level and tag and share logNumbered, which formats the text, draws a
 * number from the counter and picks the logger method by level. logTrace formats into a string
 * instead and leaves the counter alone.
 */
#include "base/LogFrontEnds.h"

#include "base/BasicLogger.h"
#include "base/BasicLoggerOutput.h"
#include "base/StringFunctions.h"

#include <atomic>
#include <cstdint>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t kBufferSize = 2048;

// Wraps to negative numbers after 2^31 - 1 messages.
std::atomic<int32_t> messageCounter{0};

void logNumbered(int level, const char* tagFormat, const char* format, va_list args) {
  // Text beyond 2047 bytes is cut by vsnprintf. With a null format the zeroed buffer stays as it
  // is and the message is empty.
  char text[kBufferSize] = {};
  if (format != nullptr) std::vsnprintf(text, sizeof text, format, args);
  // Drawn before the logger is looked up, so a message dropped for want of a logger still uses up
  // a number. Relaxed order is enough because the counter guards no other data.
  long number = messageCounter.fetch_add(1, std::memory_order_relaxed);
  BasicLogger* logger = BasicLogger::instance();
  if (logger == nullptr) return;
  switch (level) {
    case LogErr: logger->error(tagFormat, number, text); break;
    case LogWar: logger->warning(tagFormat, number, text); break;
    case LogMsg: logger->message(tagFormat, number, text); break;
    default: logger->debug(tagFormat, number, text); break;
  }
}

}  // namespace

bool logError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logNumbered(LogErr, "[%ld] ERR: %s", format, args);
  va_end(args);
  return false;
}

bool logWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logNumbered(LogWar, "[%ld] WAR: %s", format, args);
  va_end(args);
  return false;
}

bool logMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logNumbered(LogMsg, "[%ld] MSG: %s", format, args);
  va_end(args);
  return false;
}

bool logDebug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logNumbered(LogDbg, "[%ld] DBG: %s", format, args);
  va_end(args);
  return false;
}

bool logTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatStringV(format, args);
  va_end(args);
  if (BasicLogger* logger = BasicLogger::instance()) logger->debug("TRACE: %s", text.c_str());
  return false;
}
