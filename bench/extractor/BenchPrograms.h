#pragma once

#include <string>
#include <vector>

// Runs a program with an argument vector (never a shell), its standard
// output thrown away; the exit status, or -1 when it did not run to its end.
int runProgram(const std::vector<std::string>& arguments);
