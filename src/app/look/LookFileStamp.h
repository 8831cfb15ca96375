#pragma once

#include <cstdint>
#include <string>

namespace LMR {

// A look file as this program last read or wrote it: size, modification time
// and content digest. A file another program, or another instance of this
// one, wrote since then has another stamp.
class LookFileStamp {
 public:
  // The file at path as it is now; a file that is missing or cannot be read
  // has a stamp that says so.
  static LookFileStamp of(const std::string& path);

  bool operator==(const LookFileStamp& other) const = default;

 private:
  bool mExists = false;
  bool mReadable = false;
  std::uint64_t mSize = 0;
  std::int64_t mModifiedNs = 0;
  std::string mDigest;
};

}  // namespace LMR
