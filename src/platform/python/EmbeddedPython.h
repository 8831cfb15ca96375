#pragma once

#include <string>
#include <vector>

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
  // The runtime's version line ("3.11.2 (main, ...) [GCC 12.2.0]"), known
  // without starting the interpreter.
  static std::string version();
  // Puts the entries in front of the module search path, each before the
  // ones already there (so the last comes first); an entry that cannot be
  // made is put as the empty path. Python errors go to the interpreter's
  // standard error. The interpreter must run.
  static void prependSearchPaths(const std::vector<std::string>& entries);
  // The pending Python error, if any, on the interpreter's standard error.
  static void printError();
};

}  // namespace Platform
