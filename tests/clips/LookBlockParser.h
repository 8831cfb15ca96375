#pragma once
// The look block as an independent Python reader sees it.
#include <cstdint>
#include <map>
#include <string>

namespace ClipTests {

// The fields of the block at offset (length bytes, or to the end) of a file;
// throws when the reader finds the layout broken.
std::map<std::string, std::string> parseLookBlock(const std::string& path, uint64_t offset = 0,
                                                  int64_t length = -1);

}  // namespace ClipTests
