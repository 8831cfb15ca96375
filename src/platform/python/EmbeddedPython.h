#pragma once

#include <string>

namespace Platform {

// The process's one embedded CPython interpreter, started on demand. It runs
// isolated: no environment variables, no site set-up (user or system), no
// current folder on the module search path, no signal handlers of its own, so
// the program's behaviour never depends on the machine's Python set-up. All calls come from
// one thread.
class EmbeddedPython {
 public:
  // Starts the interpreter. False with the runtime's reason when it could not
  // be brought up (its library or its standard library missing or broken).
  static bool start(std::string& reason);
  static bool isRunning();
  // Ends the interpreter when it runs; afterwards it may be started again.
  static void stop();
  // The file name of the runtime library the program is bound to, such as
  // "libpython3.11.so.1.0".
  static std::string libraryName();
};

}  // namespace Platform
