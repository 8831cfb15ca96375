/*
 * Keeps a table of channels by depth in one contiguous block, reached through an array with one
 * pointer per channel. Constructors, assignment and resize set the shape first and then call
 * allocate, which drops the old block and builds one for the current shape; copy fills it and
 * insists on equal shapes. If allocation fails, the new shape stays while m_chan is null, so the
 * setters test the pointer as well as the range. Constructors and assignment can only log a
 * failure, whereas resize and the copy methods return it. A separate cache switch exists for each
 * element type.
 */
#include "luts/KLlut.h"

#include <atomic>
#include <cstring>
#include <new>

#include "base/LogFrontEnds.h"
#include "luts/KLlutInstances.h"

namespace {

// Element counts are kept below 2^31, so that every index fits 32 bits.
constexpr uint64_t kMaxElements = uint64_t{1} << 31;

}  // namespace

template <typename T>
KLlut<T>::KLlut() : m_depth(kDefaultDepth), m_numChan(kDefaultChannels) {
  // allocate first calls releaseStorage, so m_chan must already be null when a constructor body
  // starts.
  ErrorValue result = allocate(true);
  if (result.isError) {
    logError("could not allocate memory for lut (%d chan with %d entries): %s.", static_cast<int>(m_numChan),
             static_cast<int>(m_depth), result.message.c_str());
  }
}

template <typename T>
KLlut<T>::KLlut(int numChan, int depth)
    : m_depth(static_cast<uint32_t>(depth)), m_numChan(static_cast<uint32_t>(numChan)) {
  ErrorValue result = allocate(true);
  if (result.isError) {
    logError("could not allocate memory for lut (%d default  chan with %d default entries): %s.", numChan, depth,
             result.message.c_str());
  }
}

template <typename T>
KLlut<T>::KLlut(const KLlut& lut) : m_depth(lut.m_depth), m_numChan(lut.m_numChan), m_name(lut.m_name) {
  // Zeroing is skipped because copy overwrites the whole block. It would also erase the name just
  // taken over, as clear resets both.
  if (allocate(false).isError) {
    logError("KLlut<T>::KLlut(KLlut<T>& lut): Could not allocate memory for lut.");
    return;
  }
  if (copy(&lut).isError) logError("KLlut<T>::KLlut(KLlut<T>& lut): Could not copy lut.");
}

template <typename T>
KLlut<T>::KLlut(const KLlut* lut) {
  if (lut == nullptr) {
    logError("KLlut<T>::KLlut(KLlut<T>* lut): Failed to copy lut which is NULL.");
    return;
  }
  m_depth = lut->m_depth;
  m_numChan = lut->m_numChan;
  m_name = lut->m_name;
  if (allocate(false).isError) {
    logError("KLlut<T>::KLlut(KLlut<T>* lut) Failed to allocate memory for copy lut (%d chan with %d entries).",
             static_cast<int>(m_numChan), static_cast<int>(m_depth));
    return;
  }
  if (copy(lut).isError) logError("KLlut<T>::KLlut(KLlut<T>* lut) Failed to copy lut.");
}

template <typename T>
KLlut<T>::~KLlut() {
  releaseStorage();
}

template <typename T>
KLlut<T>& KLlut<T>::operator=(const KLlut& lut) {
  // Without this test, self-assignment would free the very block it is about to copy from.
  if (this == &lut) return *this;
  // The old values go before the new block is requested, so a failed allocation does not bring
  // them back.
  releaseStorage();
  m_depth = lut.m_depth;
  m_numChan = lut.m_numChan;
  m_name = lut.m_name;
  if (allocate(false).isError) {
    logError("KLlut<T>::KLlut(KLlut<T>& lut): Could not allocate memory for lut.");
  } else if (copy(&lut).isError) {
    logError("KLlut<T>::KLlut(KLlut<T>& lut): Could not copy lut.");
  }
  return *this;
}

template <typename T>
void KLlut<T>::releaseStorage() {
  if (m_chan == nullptr) return;
  // The first pointer is the start of the block holding all channels; the others point inside it
  // and must not be deleted. The block goes first, because its address is read from the table.
  delete[] m_chan[0];
  delete[] m_chan;
  m_chan = nullptr;
}

template <typename T>
ErrorValue KLlut<T>::allocate(bool zero) {
  releaseStorage();
  // An empty shape succeeds without storage, so a null m_chan alone does not mean failure.
  if (isEmpty()) return ErrorValue();
  T** table = nullptr;
  T* block = nullptr;
  // The limit itself is refused: 4 channels of 2^29 entries make exactly 2^31 and fail, while 3
  // channels pass this test.
  if (elementCount() < kMaxElements) {
    table = new (std::nothrow) T*[m_numChan];
    if (table != nullptr) block = new (std::nothrow) T[elementCount()];
  }
  // Catches all three failures: too many elements, no table, or no block. Deleting a null table
  // does nothing.
  if (block == nullptr) {
    delete[] table;
    return ErrorValue("failed to allocate KLLut of depth %d / channels %d: could not allocate lut",
                      static_cast<int>(m_depth), static_cast<int>(m_numChan));
  }
  // Channels lie end to end: with depth 1024, channel 2 starts at element 2048. The single memset
  // and memcpy elsewhere rely on this.
  for (uint32_t c = 0; c < m_numChan; ++c) table[c] = block + static_cast<size_t>(c) * m_depth;
  m_chan = table;
  if (zero) clear();
  return ErrorValue();
}

// Resets values and name but keeps the shape and the storage.
template <typename T>
void KLlut<T>::clear() {
  if (m_chan != nullptr && elementCount() > 0) std::memset(m_chan[0], 0, elementCount() * sizeof(T));
  m_name.clear();
}

template <typename T>
ErrorValue KLlut<T>::resize(int depth) {
  return resize(static_cast<int>(m_numChan), depth);
}

// Never preserves values: even an unchanged shape gets a new, zeroed block.
template <typename T>
ErrorValue KLlut<T>::resize(int numChan, int depth) {
  if (m_chan != nullptr) {
    releaseStorage();
    // allocate clears the name only after a successful non-empty allocation, so this covers
    // shrinking to nothing and running out of memory.
    m_name.clear();
  }
  // A negative argument wraps in the cast: a depth of -1 becomes 4294967295, which exceeds the
  // element limit for one channel.
  m_numChan = static_cast<uint32_t>(numChan);
  m_depth = static_cast<uint32_t>(depth);
  return allocate(true);
}

// Never reshapes: a depth of 1024 does not copy into one of 4096. All checks come before the first
// write, so a refused copy leaves the destination as it was.
template <typename T>
ErrorValue KLlut<T>::copy(const KLlut* source) {
  if (source == nullptr || source->m_numChan != m_numChan || source->m_depth != m_depth ||
      source->storageMissing() || storageMissing()) {
    return ErrorValue("KLlut<T>::copy: Failed.");
  }
  if (elementCount() > 0 && source != this) {
    std::memcpy(m_chan[0], source->m_chan[0], elementCount() * sizeof(T));
  }
  if (source != this) m_name = source->m_name;
  return ErrorValue();
}

template <typename T>
ErrorValue KLlut<T>::copyResize(const KLlut* source) {
  // Must precede resize, which would free the source when it is this same object.
  if (source == this) return ErrorValue();
  if (source == nullptr) return resize(0, 0);
  // Tested before resize, so that a source without storage does not cost the destination its
  // contents.
  if (source->storageMissing()) return ErrorValue("KLlut<T>::copy: Failed.");
  ErrorValue result = resize(static_cast<int>(source->m_numChan), static_cast<int>(source->m_depth));
  if (result.isError) return result.append("failed to copy lut");
  return copy(source);
}

// Writes channel 0 only. Returns 0 when stored and -1 when there is no storage or the index is out
// of range.
template <typename T>
int KLlut<T>::setValue(unsigned index, T value) {
  if (m_chan == nullptr || index >= m_depth) return -1;
  m_chan[0][index] = value;
  return 0;
}

template <typename T>
int KLlut<T>::setValue(unsigned channel, unsigned index, T value) {
  if (m_chan == nullptr || channel >= m_numChan || index >= m_depth) return -1;
  m_chan[channel][index] = value;
  return 0;
}

template <typename T>
int KLlut<T>::setValues(unsigned index, T value0, T value1, T value2) {
  int stored = 0;
  const T values[] = {value0, value1, value2};
  // Each channel is tried even after a failure, so -1 can mean a partial write: a one-channel LUT
  // stores value0 and still reports -1. In a four-channel LUT the last channel keeps its value.
  for (unsigned c = 0; c < 3; ++c) stored += setValue(c, index, values[c]) == 0 ? 1 : 0;
  return stored == 3 ? 0 : -1;
}

template <typename T>
int KLlut<T>::setValues(unsigned index, T value0, T value1, T value2, T value3) {
  int stored = 0;
  const T values[] = {value0, value1, value2, value3};
  // On a three-channel LUT the first three values are stored and the result is -1.
  for (unsigned c = 0; c < 4; ++c) stored += setValue(c, index, values[c]) == 0 ? 1 : 0;
  return stored == 4 ? 0 : -1;
}

namespace {

template <typename T>
std::atomic<bool>& cacheSwitch() {
  // Each T gets its own static, so switching the cache for float leaves unsigned short alone. It
  // starts off, and being atomic it can be read and set from several threads.
  static std::atomic<bool> enabled{false};
  return enabled;
}

}  // namespace

template <typename T>
void KLlut<T>::setCacheEnabled(bool enabled) {
  cacheSwitch<T>().store(enabled);
}

template <typename T>
bool KLlut<T>::isCacheEnabled() {
  return cacheSwitch<T>().load();
}

// Lists the members defined in this source; a new one must be added here to be linkable from other
// sources.
#define KLLUT_INSTANTIATE_CONTAINER(T)                                     \
  template KLlut<T>::KLlut();                                              \
  template KLlut<T>::KLlut(int, int);                                      \
  template KLlut<T>::KLlut(const KLlut<T>&);                               \
  template KLlut<T>::KLlut(const KLlut<T>*);                               \
  template KLlut<T>::~KLlut();                                             \
  template KLlut<T>& KLlut<T>::operator=(const KLlut<T>&);                 \
  template void KLlut<T>::releaseStorage();                                \
  template ErrorValue KLlut<T>::allocate(bool);                            \
  template void KLlut<T>::clear();                                         \
  template ErrorValue KLlut<T>::resize(int);                               \
  template ErrorValue KLlut<T>::resize(int, int);                          \
  template ErrorValue KLlut<T>::copy(const KLlut<T>*);                     \
  template ErrorValue KLlut<T>::copyResize(const KLlut<T>*);               \
  template int KLlut<T>::setValue(unsigned, T);                            \
  template int KLlut<T>::setValue(unsigned, unsigned, T);                  \
  template int KLlut<T>::setValues(unsigned, T, T, T);                     \
  template int KLlut<T>::setValues(unsigned, T, T, T, T);                  \
  template void KLlut<T>::setCacheEnabled(bool);                           \
  template bool KLlut<T>::isCacheEnabled();

KLLUT_FOR_EACH_TYPE(KLLUT_INSTANTIATE_CONTAINER)
