#pragma once

#include <string>
#include <vector>

// Helpers for tests that read the numbers outside programs write.
namespace LutTestSupport {

// The numbers of a text file, in order.
std::vector<double> readNumbers(const std::string& path);

std::string dataPath(const std::string& name);

}  // namespace LutTestSupport
