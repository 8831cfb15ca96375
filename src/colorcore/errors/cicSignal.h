#pragma once

#include <string>

// Position text of a raise site in the colour core: the source file and line
// it is reported under. Written out explicitly so the text stays the same
// whatever folder the build runs in.
#define CIC_STRINGIFY_(x) #x
#define CIC_STRINGIFY(x) CIC_STRINGIFY_(x)
#define CIC_WHERE(file, line) "../../src/" file ".cpp:" CIC_STRINGIFY(line) " ERROR"

namespace CameraImageCore {

// The one exception type inside the colour core. Public operations catch it,
// report it once and return its code.
class CicSignal {
 public:
  static constexpr int kMessageSize = 1024;

  CicSignal();
  CicSignal(int code, const char* where, const char* message);
  CicSignal(int code, const char* where, const std::string& message);

  int code() const { return code_; }
  // Static text naming the raising position; never owned.
  const char* where() const { return where_; }
  const char* message() const { return message_; }

 private:
  int code_;
  const char* where_;
  char message_[kMessageSize];
};

}  // namespace CameraImageCore
