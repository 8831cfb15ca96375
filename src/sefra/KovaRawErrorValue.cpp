/*
 * Builds printf-style error values. Each variadic constructor and set() passes its argument list
 * to format(), which marks the value as an error, while clear() returns it to code 0 without text.
 */
#include "sefra/KovaRawErrorValue.h"

#include <cstdio>

namespace KovaRaw {

ErrorValue::ErrorValue(const char* format, ...) {
  va_list args;
  va_start(args, format);
  this->format(0, format, args);
  va_end(args);
}

ErrorValue::ErrorValue(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  this->format(code, format, args);
  va_end(args);
}

ErrorValue::~ErrorValue() = default;

ErrorValue& ErrorValue::set(const char* format, ...) {
  va_list args;
  va_start(args, format);
  this->format(0, format, args);
  va_end(args);
  return *this;
}

ErrorValue& ErrorValue::set(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  this->format(code, format, args);
  va_end(args);
  return *this;
}

void ErrorValue::clear() {
  code = 0;
  isError = false;
  message[0] = '\0';
}

void ErrorValue::format(int newCode, const char* text, va_list args) {
  code = newCode;
  isError = true;
  // A null format still counts as an error, just one with an empty message.
  if (!text) {
    message[0] = '\0';
    return;
  }
  std::vsnprintf(message, sizeof(message), text, args);
}

}  // namespace KovaRaw
