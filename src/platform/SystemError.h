#pragma once

#include <string>

namespace Platform {

// The calling thread's last system error number (errno).
int lastSystemError();

// The system's message text for an error number.
std::string systemErrorMessage(int error);

}  // namespace Platform
