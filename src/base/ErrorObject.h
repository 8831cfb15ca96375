#pragma once

#include <cstdarg>
#include <string>

// Base of objects that log under their own name. Every line reads the kind
// prefix ("DEVICE::" for kind 1, "UNKNOWN::" for kinds other than 0 and 1),
// the name, "::" and the message.
class ErrorObject {
 public:
  ErrorObject() = default;
  ErrorObject(int kind, const char* name);
  virtual ~ErrorObject();

  void setName(const char* name);
  // Sets out to the kind prefix, the name and "::".
  void prefix(std::string& out) const;

  [[gnu::format(printf, 2, 3)]] void reportError(const char* format, ...) const;
  [[gnu::format(printf, 2, 3)]] void printWarning(const char* format, ...) const;
  [[gnu::format(printf, 2, 3)]] void printMessage(const char* format, ...) const;
  [[gnu::format(printf, 2, 3)]] void printDebug(const char* format, ...) const;
  // A ready text is logged unchanged, whatever '%' it holds.
  void reportError(const std::string& text) const;
  void printWarning(const std::string& text) const;
  void printMessage(const std::string& text) const;
  void printDebug(const std::string& text) const;

 private:
  void logLine(int level, const std::string& text) const;
  void logFormatted(int level, const char* format, va_list args) const;

  std::string name;
  int kind = 0;
};

namespace Kova {

// The nameless error object through which a source file's free functions log;
// its lines read "::" followed by the message.
class DummyLogReplacement : public ErrorObject {};

}  // namespace Kova
