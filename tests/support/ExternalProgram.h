#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// Runs a program (looked up on PATH unless the first argument holds a '/')
// with an argument vector, never through a shell, and waits for it. Its
// standard output is appended to output when given. Returns the exit status,
// or -1 when it could not be started or ended by a signal.
int runProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

// Debian's Python interpreter, the one with numpy and PyOpenColorIO (the
// first python3 on PATH may be another one).
const char* pythonInterpreter();

}  // namespace TestSupport
