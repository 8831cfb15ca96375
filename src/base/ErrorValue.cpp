/*
 * Builds the text, code and error flag of the program's result value. Constructors, set and assign
 * replace all three, while append puts newer text in front of what is there and leaves the flag
 * alone. Formatted texts pass through fixed buffers of 2048 bytes, so longer ones lose their end.
 */
#include "base/ErrorValue.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kBufferSize = 2048;

std::string formatToString(const char* format, va_list args) {
  std::string out;
  ErrorValue::formatMessage(out, format, args);
  return out;
}

}  // namespace

ErrorValue::~ErrorValue() = default;

void ErrorValue::formatMessage(std::string& out, const char* format, va_list args) {
  if (format == nullptr) {
    out.clear();
    return;
  }
  // The text is finished in this buffer before out changes, so an argument may point into out
  // itself, as in set("%s", message.c_str()).
  char buffer[kBufferSize];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  buffer[kBufferSize - 1] = '\0';
  out.assign(buffer);
}

const char* ErrorValue::errorKindName(int kind) {
  static const char* const names[] = {"NoErr",    "SysErr",    "DataErr",  "MathErr",
                                      "ParamErr", "StateErr",  "InternErr", "ApplicErr"};
  if (kind < 0) return "UnknErr";
  if (kind >= 8) return "UserErr";
  return names[kind];
}

ErrorValue::ErrorValue(const char* format, ...) : isError(1) {
  va_list args;
  va_start(args, format);
  formatMessage(message, format, args);
  va_end(args);
}

ErrorValue::ErrorValue(int code, const char* format, ...) : code(code), isError(1) {
  va_list args;
  va_start(args, format);
  formatMessage(message, format, args);
  va_end(args);
}

// The result is an error whatever the kind, NoErr included, because the flag is set without
// looking at it.
ErrorValue::ErrorValue(ErrorKind kind, const char* format, ...) : code(kind), isError(1) {
  // Zero-filled so that a null format leaves an empty text behind the label.
  char text[kBufferSize] = {};
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  text[kBufferSize - 1] = '\0';

  // Label and text share these 2048 bytes, so a text close to the limit is cut a second time here.
  char full[kBufferSize];
  if (kind == ApplicErr) {
    std::snprintf(full, sizeof full, "Error: %s", text);
  } else if (kind < ApplicErr) {
    // DataErr with the text "bad row" reads "Failed: <DataErr>  bad row"; a negative kind shows as
    // <UnknErr>.
    std::snprintf(full, sizeof full, "Failed: <%s>  %s", errorKindName(kind), text);
  } else {
    // Kinds of 8 and above show their number instead of a name: 9 gives "Failed: error(9) " and
    // the text.
    std::snprintf(full, sizeof full, "Failed: error(%d) %s", static_cast<int>(kind), text);
  }
  full[kBufferSize - 1] = '\0';
  message.assign(full);
}

ErrorValue& ErrorValue::set(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatMessage(message, format, args);
  va_end(args);
  code = 0;
  isError = 1;
  return *this;
}

ErrorValue& ErrorValue::set(int newCode, const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatMessage(message, format, args);
  va_end(args);
  code = newCode;
  isError = 1;
  return *this;
}

ErrorValue& ErrorValue::assign(const std::string& text) { return assign(0, text); }

ErrorValue& ErrorValue::assign(int newCode, const std::string& text) {
  if (&text != &message) message = text;
  code = newCode;
  isError = 1;
  return *this;
}

ErrorValue& ErrorValue::append(const char* format, ...) {
  if (!isError) return *this;
  va_list args;
  va_start(args, format);
  prependFormatted(format, args);
  va_end(args);
  return *this;
}

ErrorValue& ErrorValue::append(int newCode, const char* format, ...) {
  if (!isError) return *this;
  va_list args;
  va_start(args, format);
  prependFormatted(format, args);
  va_end(args);
  code = newCode;
  return *this;
}

ErrorValue& ErrorValue::append(std::string& text) {
  prepend(text);
  return *this;
}

void ErrorValue::prependFormatted(const char* format, va_list args) {
  // prepend may extend the string it is given, so the formatted text gets a local one of its own.
  std::string text = formatToString(format, args);
  prepend(text);
}

void ErrorValue::prepend(std::string& text) {
  // The joint is added only between two non-empty texts: "load" put before "no disk" gives "load\n
  // - no disk", while an empty message simply becomes "load".
  if (!text.empty() && !message.empty()) text += kJoin;
  message.insert(0, text);
}
