#pragma once

#include <string>

// "/cygdrive/d/clips" becomes "d:/clips"; any other path stays as it is.
std::string normalizeCygdrivePath(const std::string& path);
