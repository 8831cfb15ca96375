#pragma once

#include <string>

namespace TestSupport {

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::string& path);
// Replaces a file's contents with the bytes given.
void writeFile(const std::string& path, const std::string& content);

}  // namespace TestSupport
