#include "platform/SystemError.h"

#include <cerrno>
#include <string.h>

namespace Platform {

int lastSystemError() { return errno; }

std::string systemErrorMessage(int error) {
  char buffer[256] = {};
  // GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace Platform
