#pragma once

#include <string>

namespace AppTest {

// Sends the window (its X id in decimal) what a window manager sends when the
// user closes it. False when the X server cannot be reached.
bool requestWindowClose(const std::string& windowId);

}  // namespace AppTest
