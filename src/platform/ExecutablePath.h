#pragma once

#include <string>

namespace Platform {

// The full path of the running executable (the target of /proc/self/exe);
// empty when the kernel does not tell it.
std::string executablePath();

}  // namespace Platform
