#pragma once

#include <boost/thread/mutex.hpp>

#include <list>
#include <string>

#include "luts/KLlutCacheEntry.h"

template <typename T>
class KLlut;

// Up to 16 LUTs read from files, most recently used first, keyed by the exact
// file name. One process-wide cache exists for each of unsigned short,
// unsigned int and float. A cached table is never read again while its entry
// lives, so a file changed on disk keeps its old table until it is evicted.
template <typename T>
class KLlutCache {
 public:
  static constexpr size_t kCapacity = 16;

  KLlutCache() = default;
  ~KLlutCache();
  KLlutCache(const KLlutCache&) = delete;
  KLlutCache& operator=(const KLlutCache&) = delete;

  // The process-wide cache of this element type.
  static KLlutCache& global();

  // Copies the file's table into destination, reading the file on the first
  // request. With autoAdjust the destination takes the cached shape; without
  // it the shapes must agree. On failure the destination is cleared, the
  // failure logged and false returned. The whole call holds the cache's lock.
  bool copyLutData(KLlut<T>* destination, const std::string& fileName, bool autoAdjust);
  // Logs the entries at the DBG level; the caller holds the lock.
  void dump();

 private:
  // Finds or loads the entry and copies it; throws ErrorValue on failure.
  void copyLocked(KLlut<T>* destination, const std::string& fileName, bool autoAdjust);
  void loadEntry(const std::string& fileName, int numChan, int depth);

  boost::mutex m_mutex;
  std::list<KLlutCacheEntry<T>*> m_entries;
};
