#include "platform/ExecutablePath.h"

#include <unistd.h>

#include <vector>

namespace Platform {

std::string executablePath() {
  // readlink does not say whether it cut the target, so grow the buffer until
  // the result is shorter than the buffer.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace Platform
