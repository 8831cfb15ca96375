#pragma once

#include <string>

namespace VestaLib {

// The QuickTime layer's own small error value. Messages keep at most 1023
// characters; a null format gives an empty message.
class ErrorValue {
 public:
  [[gnu::format(printf, 2, 3)]] explicit ErrorValue(const char* format, ...);
  [[gnu::format(printf, 3, 4)]] ErrorValue(int code, const char* format, ...);
  ErrorValue(const ErrorValue&) = default;
  ErrorValue& operator=(const ErrorValue&) = default;

  // Replace message and code and mark the value as an error; they return a
  // copy of the value.
  [[gnu::format(printf, 2, 3)]] ErrorValue set(const char* format, ...);
  [[gnu::format(printf, 3, 4)]] ErrorValue set(int code, const char* format, ...);
  ErrorValue assign(const std::string& text);
  ErrorValue assign(int code, const std::string& text);

  const std::string& getMessage() const { return message; }

  std::string message;
  int code = 0;
  int isError = 1;
};

}  // namespace VestaLib
