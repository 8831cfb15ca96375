#pragma once

#include <string>

namespace Platform {

// Names the calling thread for debuggers and for /proc/self/task/*/comm.
// Linux keeps at most 15 bytes of a thread name; longer names are cut.
void setCurrentThreadName(const std::string& name);

// The calling thread's name as the kernel reports it.
std::string currentThreadName();

}  // namespace Platform
