/*
 * Runs snprintf twice over the same arguments, growing the caller's string in between so that the
 * text lands directly behind its existing content.
 */
#include "luts/AppendFormatted.h"

#include <cstdio>

void appendFormatted(std::string& out, const char* format, double a, double b, double c) {
  const int length = std::snprintf(nullptr, 0, format, a, b, c);
  if (length <= 0) return;
  const size_t start = out.size();
  // One extra character takes the terminator snprintf writes; the last resize drops it.
  out.resize(start + static_cast<size_t>(length) + 1);
  std::snprintf(out.data() + start, static_cast<size_t>(length) + 1, format, a, b, c);
  out.resize(start + static_cast<size_t>(length));
}
