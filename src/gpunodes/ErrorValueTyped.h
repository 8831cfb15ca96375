#pragma once

#include <cstdarg>

#include "base/ErrorValue.h"

namespace sefra {

// An ErrorValue that also carries a typed result code and whether the
// operation changed something worth reporting. Results are judged by the
// typed `code`, which hides the base's plain integer code; the base's error
// flag is set for every code but the first (0), so a typed failure still reads
// as an error to code that only knows ErrorValue.
template <class Code>
class ErrorValueTyped : public ErrorValue {
 public:
  ErrorValueTyped() = default;

  // Replaces the text by the formatted one (empty for a null format).
  ErrorValueTyped& setTyped(Code newCode, const char* format, ...) LUMORA_PRINTF(3, 4);

  Code code = Code();
  bool changed = false;
};

template <class Code>
ErrorValueTyped<Code>& ErrorValueTyped<Code>::setTyped(Code newCode, const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatMessage(message, format, args);
  va_end(args);
  code = newCode;
  ErrorValue::code = static_cast<int>(newCode);
  isError = static_cast<int>(newCode) != 0 ? 1 : 0;
  return *this;
}

}  // namespace sefra
