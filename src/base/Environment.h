#pragma once

#include <string>

// True and the value when the environment variable name is set.
bool environmentValue(const char* name, std::string& value);

// USERNAME, else USER, or "UnknownUser" when neither is set.
std::string userName();

// VENDI_VERSION, or "UnknownBranch" when it is not set.
std::string vendiVersion();
