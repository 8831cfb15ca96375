/*
 * Formats printf-style messages through ErrorValue and writes each to standard error with its
 * level in front, as in "ERR: text"; both public calls share one helper that takes the argument
 * list.
 */
#include "luts/LutLog.h"

#include <cstdio>
#include <string>

namespace {

void writeLine(const char* level, const char* format, va_list args) {
  std::string text;
  ErrorValue::formatMessage(text, format, args);
  std::fprintf(stderr, "%s: %s\n", level, text.c_str());
}

}  // namespace

namespace LutLog {

void error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeLine("ERR", format, args);
  va_end(args);
}

void debug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeLine("DBG", format, args);
  va_end(args);
}

}  // namespace LutLog
