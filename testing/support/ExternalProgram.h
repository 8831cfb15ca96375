#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// Runs a program (looked up on PATH unless the first argument holds a '/')
// with an argument vector, never through a shell, and waits for it. Its
// standard output is appended to output when given. Returns the exit status,
// or -1 when it could not be started or ended by a signal.
int runProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

// The program's standard output without its trailing blanks and line ends.
// Throws std::runtime_error when it does not exit with status 0.
std::string programOutput(const std::vector<std::string>& arguments);

// Debian's Python interpreter, the one with numpy and PyOpenColorIO (the
// first python3 on PATH may be another one).
const char* pythonInterpreter();

}  // namespace TestSupport
