#pragma once

#include <string>

// Appends a line formatted from three numbers. "%f" writes every integer
// digit, so a value near the top of the double range needs over 300
// characters: the text is measured before it is written, never cut.
void appendFormatted(std::string& out, const char* format, double a, double b, double c);
