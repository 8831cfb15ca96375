#pragma once

#include <cstdarg>

#include "base/ErrorValue.h"

namespace KovaRaw {

// The raw-image code's own result value: code, error flag and a message of at
// most 2047 characters. Returned by value; nothing in the raw-image code throws.
class ErrorValue {
 public:
  ErrorValue() = default;
  explicit ErrorValue(const char* format, ...) LUMORA_PRINTF(2, 3);
  ErrorValue(int code, const char* format, ...) LUMORA_PRINTF(3, 4);
  ErrorValue(const ErrorValue&) = default;
  ErrorValue& operator=(const ErrorValue&) = default;
  virtual ~ErrorValue();

  ErrorValue& set(const char* format, ...) LUMORA_PRINTF(2, 3);
  ErrorValue& set(int code, const char* format, ...) LUMORA_PRINTF(3, 4);
  void clear();

  int code = 0;
  bool isError = false;
  char message[2048] = {};

 private:
  void format(int newCode, const char* text, va_list args);
};

}  // namespace KovaRaw
