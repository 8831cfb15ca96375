#pragma once

#include <string>

template <typename T>
class KLlut;

// One file held by a LUT cache: the table read from it, under the file name
// it was requested by.
template <typename T>
class KLlutCacheEntry {
 public:
  KLlutCacheEntry() = default;
  ~KLlutCacheEntry();
  KLlutCacheEntry(const KLlutCacheEntry&) = delete;
  KLlutCacheEntry& operator=(const KLlutCacheEntry&) = delete;

  // Deletes the table and forgets the file name.
  void clear();

  KLlut<T>* m_lut = nullptr;
  std::string m_fileName;
};
