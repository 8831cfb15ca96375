/*
 * Parses reel, scene and take from the name, then expands the same pattern as an output folder and
 * as a file name, trapping when a result outgrows its bound.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ErrorValue.h"
#include "fileio/OutputNameTemplates.h"

// The input holds a file name, a template and a path split at newlines; the
// parser and both template expanders take any text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\n');
  const std::string name = input.substr(0, first);
  // Without a newline the name is the whole input, and pattern and path stay empty.
  const std::string rest = first == std::string::npos ? std::string() : input.substr(first + 1);
  const size_t second = rest.find('\n');
  const std::string pattern = rest.substr(0, second);
  const std::string path = second == std::string::npos ? std::string() : rest.substr(second + 1);
  std::string reel;
  std::string scene;
  std::string take;
  const ErrorValue parsed = parseFileNameToReelSceneTake(name, reel, scene, take);
  if (reel.size() > name.size() || scene.size() > name.size() || take.size() > name.size()) __builtin_trap();
  (void)parsed;
  const std::string folder = expandOutputPathTemplate(pattern, 1920, 1080, path, reel, scene, take, name, "dpx");
  const std::string file = expandOutputFileNameTemplate(pattern, name, "10:00:00:00", path, reel, scene, take, "dpx",
                                                        4096, 2160);
  // The limit scales with both lengths: a 2-byte pattern in a 10-byte input allows 3 * 74 = 222
  // bytes, and the added 1 keeps it above zero for an empty pattern.
  if (folder.size() > (pattern.size() + 1) * (input.size() + 64) || file.size() > (pattern.size() + 1) * (input.size() + 64))
    __builtin_trap();
  return 0;
}
