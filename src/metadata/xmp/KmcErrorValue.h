#pragma once

#include <string>

namespace Kmc {

// Result of the XMP mapping: success is no error, code 0 and an empty text.
class ErrorValue {
 public:
  ErrorValue() = default;
  explicit ErrorValue(const std::string& text, int errorCode = 0);
  virtual ~ErrorValue();
  ErrorValue(const ErrorValue&) = default;
  ErrorValue& operator=(const ErrorValue&) = default;

  bool isError = false;
  int code = 0;
  std::string message;
};

}  // namespace Kmc
