#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/ErrorValue.h"
#include "sefra/ShaderSource.h"

// The input is a shader text and up to three include files a.glsl, b.glsl
// and c.glsl, separated by NUL bytes, written into a private working folder.
// Expansion must end, within its bound, whatever includes what.
namespace {

// libFuzzer reads relative corpus paths between runs, so each run enters the
// private folder and leaves it again.
class PrivateFolder {
 public:
  PrivateFolder() : mPrevious(getcwd(nullptr, 0)) {
    static const std::string folder = [] {
      char name[] = "/tmp/lumora-fuzz-includes-XXXXXX";
      if (!mkdtemp(name)) std::abort();
      return std::string(name);
    }();
    if (!mPrevious || chdir(folder.c_str()) != 0) std::abort();
  }
  ~PrivateFolder() {
    if (chdir(mPrevious) != 0) std::abort();
    free(mPrevious);
  }

 private:
  char* mPrevious;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrivateFolder folder;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string parts[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = i < 3 ? input.find('\0', start) : std::string::npos;
    parts[i] = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const char* const names[3] = {"a.glsl", "b.glsl", "c.glsl"};
  for (int i = 0; i < 3; ++i) std::ofstream(names[i], std::ios::binary | std::ios::trunc) << parts[i + 1];
  std::string text = parts[0];
  const size_t bound = (parts[0].size() + 1) * (sefra::ShaderSource::kMaxIncludes + 1) +
                       (parts[1].size() + parts[2].size() + parts[3].size()) * (sefra::ShaderSource::kMaxIncludes + 1);
  (void)sefra::ShaderSource::expandIncludes(text);
  if (text.size() > bound) std::abort();
  return 0;
}
