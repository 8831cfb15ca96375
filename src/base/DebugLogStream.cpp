/*
 * Collects characters until a line feed and then logs the line. The buffer sets up no put area, so
 * each single character put reaches overflow, and xsputn feeds it blocks one by one: "a\nb" logs
 * "a" and keeps "b".
 */
#include "base/DebugLogStream.h"

#include "base/LogFrontEnds.h"

// The base is constructed before the buffer member exists, so it starts with null; rdbuf then
// attaches the buffer and clears the error state null had set.
DebugLogStream::DebugLogStream() : std::ostream(nullptr) { rdbuf(&buffer); }

DebugLogStream::~DebugLogStream() = default;

DebugLogStream& DebugLogStream::forThisThread() {
  thread_local DebugLogStream stream;
  return stream;
}

DebugLogStream::LineBuffer::int_type DebugLogStream::LineBuffer::overflow(int_type c) {
  // End-of-file carries no character, so nothing is stored; not_eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char character = traits_type::to_char_type(c);
  if (character == '\n') {
    // Passed through "%s" so that a '%' in the text is not taken as a format.
    logDebug("%s", pending.c_str());
    pending.clear();
  } else {
    pending += character;
  }
  return c;
}

std::streamsize DebugLogStream::LineBuffer::xsputn(const char* text, std::streamsize count) {
  // to_int_type keeps a 0xFF byte distinct from end-of-file.
  for (std::streamsize i = 0; i < count; ++i) overflow(traits_type::to_int_type(text[i]));
  return count;
}
