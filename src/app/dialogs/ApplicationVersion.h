#pragma once

namespace LMR {

// The program's version, as the window title and the about dialog show it.
constexpr const char* kApplicationVersion = "1.0.0";

}  // namespace LMR
