#include "base/Environment.h"

#include <cstdlib>

namespace {

std::string valueOr(const char* name, const char* fallback) {
  std::string value;
  return environmentValue(name, value) ? value : std::string(fallback);
}

}  // namespace

bool environmentValue(const char* name, std::string& value) {
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  value = found;
  return true;
}

std::string userName() {
  // USER is where a Linux session keeps the name that USERNAME holds elsewhere.
  std::string name;
  if (environmentValue("USERNAME", name)) return name;
  return valueOr("USER", "UnknownUser");
}

std::string vendiVersion() { return valueOr("VENDI_VERSION", "UnknownBranch"); }
