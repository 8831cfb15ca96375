#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// A program started with an argument vector (never through a shell) that
// runs beside the test, such as a local server; its standard error goes to a
// file. Stopped by its pid (SIGTERM, then waited for) on stop or destruction.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::vector<std::string>& arguments, const std::string& errorFile);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool running() const { return child > 0; }
  // The next line the program writes to its standard output, without the
  // line end; empty when it ends first or writes nothing within the bound.
  std::string readLine(int timeoutMs = 30000);
  void stop();

 private:
  int child = -1;
  int output = -1;
  std::string pending;
};

}  // namespace TestSupport
