#pragma once

#include <string>
#include <vector>

namespace GuiTest {

// Starts an X server of this test process's own (Xvfb, 1920x1080x24) once and
// points DISPLAY at it, so that real input sent to it cannot reach or come
// from tests running in parallel. False (and the reason) when Xvfb cannot be
// started.
bool usePrivateDisplay(std::string& reason);

// Runs a program with arguments and waits; the exit status (-1 when it could
// not run). The standard output is returned in output when given.
int runProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

}  // namespace GuiTest
