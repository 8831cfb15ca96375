/*
 * Builds error values from printf-style arguments or from finished text. The variadic functions
 * share formatCut, while assign stores its text whole, with no format and no length limit.
 */
#include "base/vesta/ErrorValue.h"

#include <cstdarg>
#include <cstdio>

namespace VestaLib {

namespace {

constexpr size_t kBufferSize = 1024;

std::string formatCut(const char* format, va_list args) {
  if (format == nullptr) return {};
  char buffer[kBufferSize] = {};
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

}  // namespace

// The code stays 0 and isError stays 1 from the member initialisers.
ErrorValue::ErrorValue(const char* format, ...) {
  va_list args;
  va_start(args, format);
  message = formatCut(format, args);
  va_end(args);
}

ErrorValue::ErrorValue(int code, const char* format, ...) : code(code) {
  va_list args;
  va_start(args, format);
  message = formatCut(format, args);
  va_end(args);
}

ErrorValue ErrorValue::set(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The new text is built in a separate buffer before the old message is replaced, so an argument
  // may point into that message.
  message = formatCut(format, args);
  va_end(args);
  code = 0;
  isError = 1;
  return *this;
}

ErrorValue ErrorValue::set(int newCode, const char* format, ...) {
  va_list args;
  va_start(args, format);
  message = formatCut(format, args);
  va_end(args);
  code = newCode;
  isError = 1;
  return *this;
}

ErrorValue ErrorValue::assign(const std::string& text) { return assign(0, text); }

ErrorValue ErrorValue::assign(int newCode, const std::string& text) {
  message = text;
  code = newCode;
  isError = 1;
  return *this;
}

}  // namespace VestaLib
