#pragma once

#include <cstdarg>
#include <string>

// Coarse kinds of failure; a kind constructor names the kind in the message.
// The underlying type is int so that any kind value (negative or user kinds
// of 8 and above) can be passed.
enum ErrorKind : int {
  NoErr = 0,
  SysErr = 1,
  DataErr = 2,
  MathErr = 3,
  ParamErr = 4,
  StateErr = 5,
  InternErr = 6,
  ApplicErr = 7
};

#define LUMORA_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

// The program-wide result and error value. Returned by value (isError tells
// success from failure) and thrown by value as the program's exception.
// Outer code puts its own message in front of an inner one, so a message reads
// from the outermost context down to the root cause.
class ErrorValue {
 public:
  ErrorValue() = default;
  explicit ErrorValue(const char* format, ...) LUMORA_PRINTF(2, 3);
  ErrorValue(int code, const char* format, ...) LUMORA_PRINTF(3, 4);
  ErrorValue(ErrorKind kind, const char* format, ...) LUMORA_PRINTF(3, 4);
  ErrorValue(const ErrorValue&) = default;
  ErrorValue(ErrorValue&&) noexcept = default;
  ErrorValue& operator=(const ErrorValue&) = default;
  ErrorValue& operator=(ErrorValue&&) noexcept = default;
  virtual ~ErrorValue();

  ErrorValue& set(const char* format, ...) LUMORA_PRINTF(2, 3);
  ErrorValue& set(int code, const char* format, ...) LUMORA_PRINTF(3, 4);
  ErrorValue& assign(const std::string& text);
  ErrorValue& assign(int code, const std::string& text);

  // Put a further message in front of the existing one; no effect on a
  // success value.
  ErrorValue& append(const char* format, ...) LUMORA_PRINTF(2, 3);
  ErrorValue& append(int code, const char* format, ...) LUMORA_PRINTF(3, 4);
  // The same joining for a ready-made text, on success values too. The joining
  // text is added to the end of the caller's string before it is inserted.
  ErrorValue& append(std::string& text);

  // Formats into a 2048-byte buffer (at most 2047 characters kept); a null
  // format gives an empty text.
  static void formatMessage(std::string& out, const char* format, va_list args);
  static const char* errorKindName(int kind);

  // Joins a newer message in front of an older one.
  static constexpr const char* kJoin = "\n  - ";

  std::string message;
  int code = 0;
  int isError = 0;

 private:
  void prependFormatted(const char* format, va_list args);
  void prepend(std::string& text);
};

// Throws result when it is an error: for callers that report by exception.
inline void throwOnError(const ErrorValue& result) {
  if (result.isError) throw result;
}
