#pragma once

#include <string>

// The text of the failure being handled, for a catch (...) block: an
// ErrorValue's message or a standard exception's what(). Any other exception
// is thrown on as it is.
std::string caughtFailureMessage();
