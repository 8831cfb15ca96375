/*
 * Loads shader text from the working folder and pastes included files into it until no complete
 * directive is left. Both steps report failure through the returned ErrorValue, with the path or
 * the include step added as context.
 */
#include "sefra/ShaderSource.h"

#include <unistd.h>

#include <fstream>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#include "base/ErrorValue.h"

namespace sefra {

namespace {

constexpr char kDirective[] = "#include \"";
// Without the terminating zero, 10 characters. The match is exact: one space, then a double quote.
constexpr size_t kDirectiveLength = sizeof kDirective - 1;

std::string workingFolder() {
  // With a null buffer getcwd allocates the path itself, so it is released with free.
  std::unique_ptr<char, decltype(&free)> folder(getcwd(nullptr, 0), &free);
  return folder ? folder.get() : "";
}

ErrorValue readWhole(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return ErrorValue("File not found.");
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return ErrorValue("Cannot determine file size.");
  text.assign(static_cast<size_t>(status.st_size), '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // The size was taken separately from the read, so a file that yields fewer bytes is an error.
  if (static_cast<size_t>(file.gcount()) != text.size()) return ErrorValue("Unable to read file");
  return ErrorValue();
}

}  // namespace

ErrorValue ShaderSource::readFile(const std::string& name, std::string& text) {
  text.clear();
  if (name.empty()) return ErrorValue();
  const std::string path = workingFolder() + "/" + name;
  ErrorValue result = readWhole(path, text);
  // A short read leaves partial text behind; callers get none of it.
  if (result.isError) text.clear();
  result.append("Error reading shader file '%s'.", path.c_str());
  return result;
}

ErrorValue ShaderSource::expandIncludes(std::string& text) {
  ErrorValue result;
  for (int expanded = 0;; ++expanded) {
    const size_t start = text.find(kDirective);
    if (start == std::string::npos) break;
    const size_t nameStart = start + kDirectiveLength;
    const size_t end = text.find('"', nameStart);
    if (end == std::string::npos || end == nameStart) break;
    // Checked before expanding: 64 directives are replaced and the 65th is refused.
    if (expanded == kMaxIncludes) {
      result.set("More than %d includes: a file includes itself.", kMaxIncludes);
      break;
    }
    std::string included;
    result = readFile(text.substr(nameStart, end - nameStart), included);
    if (result.isError) break;
    // Replaces from the hash to the closing quote: for a one-letter name at position 0, end is 11
    // and 12 characters go.
    text.replace(start, end + 1 - start, included);
  }
  result.append("Error including external shader.");
  return result;
}

}  // namespace sefra
