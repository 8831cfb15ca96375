/*
 * Moves whole files to and from strings in binary mode, so bytes pass unchanged.
 */
#include "support/FileContents.h"

#include <fstream>
#include <iterator>

namespace TestSupport {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
  // The temporary stream closes at this statement's end.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

}  // namespace TestSupport
