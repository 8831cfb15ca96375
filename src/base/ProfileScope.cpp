/*
 * Formats each name into a local buffer that is then discarded, and ignores the colour. Only
 * profileScopeBegin writes to the scope, setting its handle to -1, so the other calls depend on no
 * order.
 */
#include "base/ProfileScope.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t kNameBufferSize = 2048;

void formatAndDrop(const char* format, va_list args) {
  char name[kNameBufferSize] = {};
  // Names are cut at 2047 bytes, and a null format is skipped.
  if (format != nullptr) std::vsnprintf(name, sizeof name, format, args);
}

}  // namespace

void profileScopeBegin(ProfileScope& scope, uint32_t, const char* format, ...) {
  scope.handle = -1;
  va_list args;
  va_start(args, format);
  formatAndDrop(format, args);
  va_end(args);
}

void profileMark(ProfileScope&, uint32_t, const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatAndDrop(format, args);
  va_end(args);
}

void profileScopeEnd(ProfileScope&) {}

void noOp(ProfileScope&) {}
