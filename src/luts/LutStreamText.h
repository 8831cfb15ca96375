#pragma once

#include <iosfwd>
#include <string>

// Everything an input stream still holds, read in large blocks.
std::string readRemainingText(std::istream& in);
