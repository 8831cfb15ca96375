/*
 * Turns each message into one line that starts with the object's prefix and hands it to the shared
 * logger. The printf-style calls format their text first and then meet the ready-text ones in
 * logLine, which adds the prefix and passes the line on by level. When there is no logger
 * instance, the line is dropped.
 */
#include "base/ErrorObject.h"

#include "base/BasicLogger.h"
#include "base/BasicLoggerOutput.h"
#include "base/StringFunctions.h"

#include <cstdarg>

namespace {

// Hands a ready text to the logger's va_list form of a level, which takes the
// write lock but not the front lock.
void forwardToLogger(BasicLogger& logger, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  switch (level) {
    case LogErr: logger.errorV(format, args); break;
    case LogWar: logger.warningV(format, args); break;
    case LogMsg: logger.messageV(format, args); break;
    // LogDbg and any level not named above end up as debug lines.
    default: logger.debugV(format, args); break;
  }
  va_end(args);
}

}  // namespace

ErrorObject::ErrorObject(int kind, const char* name) : name(name != nullptr ? name : ""), kind(kind) {}

ErrorObject::~ErrorObject() = default;

void ErrorObject::setName(const char* newName) { name = newName != nullptr ? newName : ""; }

void ErrorObject::prefix(std::string& out) const {
  // With the name "cam", kind 1 gives "DEVICE::cam::", kind 0 gives "cam::" and kind 5 gives
  // "UNKNOWN::cam::".
  out = kind == 0 ? "" : kind == 1 ? "DEVICE::" : "UNKNOWN::";
  out += name;
  out += "::";
}

void ErrorObject::logLine(int level, const std::string& text) const {
  BasicLogger* logger = BasicLogger::instance();
  if (logger == nullptr) return;
  std::string line;
  prefix(line);
  line += text;
  // The line travels as the argument of "%s" and not as the format, so a '%' in the name or the
  // text is not read as a conversion.
  forwardToLogger(*logger, level, "%s", line.c_str());
}

void ErrorObject::logFormatted(int level, const char* format, va_list args) const {
  // Formatting happens even without a logger, since only logLine looks for one.
  logLine(level, formatStringV(format, args));
}

void ErrorObject::reportError(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  logFormatted(LogErr, format, args);
  va_end(args);
}

void ErrorObject::printWarning(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  logFormatted(LogWar, format, args);
  va_end(args);
}

void ErrorObject::printMessage(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  logFormatted(LogMsg, format, args);
  va_end(args);
}

void ErrorObject::printDebug(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  logFormatted(LogDbg, format, args);
  va_end(args);
}

void ErrorObject::reportError(const std::string& text) const { logLine(LogErr, text); }
void ErrorObject::printWarning(const std::string& text) const { logLine(LogWar, text); }
void ErrorObject::printMessage(const std::string& text) const { logLine(LogMsg, text); }
void ErrorObject::printDebug(const std::string& text) const { logLine(LogDbg, text); }
