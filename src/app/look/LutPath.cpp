/*
 * Splits paths purely as text; the extension is sought in the file name alone, so "a.b/look" has
 * none.
 */
#include "app/look/LutPath.h"

namespace LMR {

std::string LutPath::fileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LutPath::extension(const std::string& path) {
  const std::string name = fileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace LMR
