#include "luts/WholeFile.h"

#include <algorithm>
#include <fstream>

WholeFile::Result WholeFile::load(const std::string& path, bool binary, std::string& content, int64_t& length,
                                  int64_t maxBytes) {
  length = 0;
  std::ifstream file(path, binary ? std::ios::in | std::ios::binary : std::ios::in);
  if (!file.is_open()) return CannotOpen;
  file.seekg(0, std::ios::end);
  if (!file.good()) return SeekFailed;
  length = static_cast<int64_t>(file.tellg());
  file.seekg(0, std::ios::beg);
  if (!file.good()) return RewindFailed;
  if (length < 0 || length > std::min(maxBytes, kMaxBytes)) return TooLarge;
  content.assign(static_cast<size_t>(length), '\0');
  file.read(content.data(), length);
  if (file.bad()) return ReadFailed;
  content.resize(static_cast<size_t>(file.gcount()));
  return Loaded;
}
