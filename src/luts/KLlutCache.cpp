/*
 * Serves LUT requests by file name from memory, going to disk when the name is not held. A request
 * takes the lock, finds the entry or loads it, brings it to the front of the list and copies from
 * there into the destination. The steps under the lock report failure by throwing ErrorValue,
 * which copyLutData turns into a log line and a false result. List order is also eviction order:
 * the back entry goes first.
 */
#include "luts/KLlutCache.h"

#include <new>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "luts/CachedLutFile.h"
#include "luts/KLlut.h"

template <typename T>
KLlutCache<T>::~KLlutCache() {
  for (KLlutCacheEntry<T>* entry : m_entries) delete entry;
}

template <typename T>
KLlutCache<T>& KLlutCache<T>::global() {
  static KLlutCache cache;
  return cache;
}

template <typename T>
bool KLlutCache<T>::copyLutData(KLlut<T>* destination, const std::string& fileName, bool autoAdjust) {
  boost::mutex::scoped_lock lock(m_mutex);
  try {
    copyLocked(destination, fileName, autoAdjust);
    return true;
  } catch (const ErrorValue& failure) {
    logError("KLlutCache<T>::copyLutData: Error reading lut '%s': %s.", fileName.c_str(), failure.message.c_str());
    if (destination != nullptr) destination->clear();
    return false;
  }
}

template <typename T>
void KLlutCache<T>::copyLocked(KLlut<T>* destination, const std::string& fileName, bool autoAdjust) {
  if (destination == nullptr) throw ErrorValue("No destination lut.");
  // Taken before anything is copied: on a miss, this is the shape the file is read into.
  const int numChan = static_cast<int>(destination->getNumChan());
  const int depth = static_cast<int>(destination->getDepth());
  dump();
  auto found = m_entries.begin();
  while (found != m_entries.end() && (*found == nullptr || (*found)->m_fileName != fileName)) ++found;
  if (found != m_entries.end()) {
    logDebug("KLlutCache<T>::dump: Lut '%s' cache hit.", fileName.c_str());
    // Relinks the node without copying it, so a hit, like a fresh load, leaves the wanted entry at
    // the front.
    m_entries.splice(m_entries.begin(), m_entries, found);
  } else {
    logDebug("KLlutCache<T>::dump: Lut '%s' cache miss.", fileName.c_str());
    loadEntry(fileName, numChan, depth);
  }

  if (m_entries.empty() || m_entries.front() == nullptr)
    throw ErrorValue("Lut cache internal error: no lut in cache (1).");
  const KLlut<T>* cached = m_entries.front()->m_lut;
  if (cached == nullptr) {
    throw ErrorValue("Internal error: lut cache entry for '%s' has no lut data.", fileName.c_str());
  }

  ErrorValue copied;
  if (autoAdjust) {
    copied = destination->copyResize(cached);
  } else if (cached->getDepth() != destination->getDepth()) {
    // An entry keeps the shape it was loaded with, so a later request of another shape ends here:
    // a destination of 1024 entries against a cached 4096 gives "Expected 1024 entries, but has
    // 4096".
    throw ErrorValue("Expected %d entries, but has %d.", depth, static_cast<int>(cached->getDepth()));
  } else if (cached->getNumChan() != destination->getNumChan()) {
    throw ErrorValue("Incorrect number of channels.");
  } else {
    copied = destination->copy(cached);
  }
  if (copied.isError) throw ErrorValue("Cannot copy lut data: %s.", copied.message.c_str());
}

template <typename T>
void KLlutCache<T>::loadEntry(const std::string& fileName, int numChan, int depth) {
  // Room is made before loading: at 16 entries the back one goes, leaving 15, and the new one
  // makes 16 again. A failed load still costs that entry.
  if (m_entries.size() >= kCapacity) {
    delete m_entries.back();
    m_entries.pop_back();
  }
  KLlutCacheEntry<T>* entry = new (std::nothrow) KLlutCacheEntry<T>();
  if (entry == nullptr) throw ErrorValue("Cannot allocate lut cache entry.");
  entry->m_lut = new (std::nothrow) KLlut<T>(numChan, depth);
  if (entry->m_lut == nullptr) {
    delete entry;
    throw ErrorValue("Cannot allocate new lut.");
  }
  // Cache mode 0 goes straight to disk. Mode 1 could lead back into this cache and block on the
  // mutex this thread already holds.
  if (entry->m_lut->readFile(fileName, 3, 0, false).isError) {
    delete entry;
    throw ErrorValue("Error reading lut %s.", fileName.c_str());
  }
  // Reached after a successful read, so a failed file is not remembered and the next request tries
  // it again.
  entry->m_fileName = fileName;
  m_entries.push_front(entry);
}

template <typename T>
void KLlutCache<T>::dump() {
  logDebug("KLlutCache<T>::dump: Contents of lut cache:");
  for (const KLlutCacheEntry<T>* entry : m_entries) {
    if (entry == nullptr) {
      logDebug("KLlutCache<T>::dump:    NULL");
    } else if (entry->m_lut == nullptr) {
      logDebug("KLlutCache<T>::dump:    -  - '%s'", entry->m_fileName.c_str());
    } else {
      logDebug("KLlutCache<T>::dump:   %ld %ld '%s'", static_cast<long>(entry->m_lut->getNumChan()),
               static_cast<long>(entry->m_lut->getDepth()), entry->m_fileName.c_str());
    }
  }
}

template <typename T>
bool copyCachedLutFile(KLlut<T>* destination, const std::string& fileName, bool autoAdjust) {
  return KLlutCache<T>::global().copyLutData(destination, fileName, autoAdjust);
}

// The same three types that KLlut's readFile sends to a cache; another type would not link.
template class KLlutCache<unsigned short>;
template class KLlutCache<unsigned int>;
template class KLlutCache<float>;
template bool copyCachedLutFile(KLlut<unsigned short>*, const std::string&, bool);
template bool copyCachedLutFile(KLlut<unsigned int>*, const std::string&, bool);
template bool copyCachedLutFile(KLlut<float>*, const std::string&, bool);
