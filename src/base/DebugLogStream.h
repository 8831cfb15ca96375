#pragma once

#include <ostream>
#include <streambuf>
#include <string>

// An output stream whose every complete line becomes one debug line of the
// process logger (logDebug); a line without its line feed waits for it. For
// code that writes traces to a stream.
class DebugLogStream : public std::ostream {
 public:
  DebugLogStream();
  ~DebugLogStream() override;

  // One stream per thread, so that lines of different threads never mix.
  static DebugLogStream& forThisThread();

 private:
  class LineBuffer : public std::streambuf {
   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

   private:
    std::string pending;
  };

  LineBuffer buffer;
};
