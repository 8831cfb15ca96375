/*
 * Stamps a file from its status and an MD5 digest of its content; each early return hands back
 * what was learned so far, with the readable flag still false.
 */
#include "app/look/LookFileStamp.h"

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "base/Md5.h"

namespace LMR {

LookFileStamp LookFileStamp::of(const std::string& path) {
  LookFileStamp stamp;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return stamp;
  stamp.mExists = true;
  stamp.mSize = static_cast<std::uint64_t>(status.st_size);
  stamp.mModifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return stamp;
  Md5 digest;
  std::vector<char> chunk(64 * 1024);
  // The last, short read fails but still delivers bytes, hence the gcount test: 100 KiB arrives as
  // 65536 and then 36864 bytes.
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    digest.update(chunk.data(), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return stamp;
  uint8_t bytes[Md5::kDigestSize];
  digest.finish(bytes);
  stamp.mDigest.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
  stamp.mReadable = true;
  return stamp;
}

}  // namespace LMR
