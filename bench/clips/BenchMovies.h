#pragma once

#include <string>
#include <vector>

// A camera movie from the test tree's generator under /tmp, named after the
// process; aborts when the generator fails.
std::string generatedMovie(const std::string& name, const std::vector<std::string>& options);
