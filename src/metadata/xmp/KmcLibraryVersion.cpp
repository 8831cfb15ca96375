/*
 * Assembles the version numbers and the version text from the constants below. The text is a heap
 * copy that the object owns until releaseText or the destructor frees it.
 */
#include "metadata/xmp/KmcLibraryVersion.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace Kmc {

namespace {

constexpr const char* kMajor = "1";
constexpr const char* kMinor = "0";
constexpr const char* kPatch = "0";
constexpr const char* kSuffix = "";
constexpr const char* kRevision = "1";
constexpr const char* kSubRevision = "";
constexpr const char* kBuildSite = "lumora";

int32_t numberOf(const char* digit) {
  std::istringstream in(digit);
  int32_t value = 0;
  in >> value;
  return value;
}

}  // namespace

LibraryVersion::LibraryVersion()
    : major(numberOf(kMajor)), minor(numberOf(kMinor)), patch(numberOf(kPatch)), suffix(kSuffix) {
  std::ostringstream out;
  out << major << '.' << minor << '.' << patch << 'b' << suffix << ' ';
  const size_t length = std::strlen(suffix);
  // The length test must come first, since an empty suffix has no last character to look at.
  if (length > 0 && std::strchr("MPS", suffix[length - 1]) != nullptr) out << "development build ";
  out << std::stol(kRevision);
  if (*kSubRevision != '\0') out << '.' << kSubRevision;
  out << ' ' << kBuildSite << ' ';
  // strdup allocates with malloc, hence std::free in releaseText.
  text = strdup(out.str().c_str());
}

LibraryVersion::~LibraryVersion() { releaseText(); }

// Setting null lets the destructor run after an explicit call, because freeing null does nothing.
void LibraryVersion::releaseText() {
  std::free(text);
  text = nullptr;
}

}  // namespace Kmc
