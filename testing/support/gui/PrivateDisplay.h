#pragma once

#include <string>

namespace GuiTest {

// Starts an X server of this test process's own (Xvfb, 1920x1080x24) once and
// points DISPLAY at it, so that real input sent to it cannot reach or come
// from tests running in parallel. False (and the reason) when Xvfb cannot be
// started.
bool usePrivateDisplay(std::string& reason);

}  // namespace GuiTest
