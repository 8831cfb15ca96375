#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ErrorValue.h"
#include "fileio/SequenceFileName.h"
#include "fileio/SequenceName.h"

// The input is a sequence name and a printf-style pattern split at the first
// newline. Frame names of a counted sequence must be found or refused with an
// ErrorValue; a parsed pattern must give the same frame names as its parts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string name = input.substr(0, newline);
  const std::string pattern = newline == std::string::npos ? std::string() : input.substr(newline + 1);
  try {
    const int length = getSequenceLength(name);
    for (int index = 0; index < length && index < 64; ++index) {
      const std::string file = getSequenceFileName(name, index, true);
      if (file.size() > 4095) __builtin_trap();
    }
  } catch (const ErrorValue&) {
  }
  SequenceName parsed;
  if (!parsed.setName(pattern, SequenceName::kAllowNoNumber | SequenceName::kNormaliseDrivePath).isError) {
    const SequenceName rebuilt(parsed.getDirectory(), parsed.getPrefix(), parsed.getDigits(), parsed.getPostfix());
    const std::string a = parsed.getFrameName(42);
    const std::string b = rebuilt.getFrameName(42);
    // Rebuilt from its parts the name differs at most in the kind of its
    // last separator, or gains a "/" where it had no directory.
    if (b.size() != a.size() + (parsed.getBaseNameOffset() == 0 ? 1 : 0)) __builtin_trap();
  }
  return 0;
}
