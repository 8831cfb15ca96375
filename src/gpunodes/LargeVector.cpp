/*
 * Manages the reference-counted buffers behind a vector whose copies are cheap. Copying raises the
 * count, a mutable access goes through unshare to leave a shared buffer, and release frees the
 * buffer with its last user. Each object holds a buffer at all times, if only an empty one, so the
 * methods need no test for null.
 */
#include "gpunodes/LargeVector.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "gpunodes/LargeVectorBuffer.h"

namespace sefra {

template <class T>
LargeVectorBuffer<T>* LargeVector<T>::allocate(unsigned count) {
  auto* fresh = new LargeVectorBuffer<T>();
  // An empty vector keeps a null element pointer and a count of 0.
  if (count == 0) return fresh;
  fresh->elements = static_cast<T*>(std::malloc(static_cast<size_t>(count) * sizeof(T)));
  if (!fresh->elements) {
    delete fresh;
    throw std::bad_alloc();
  }
  fresh->count = count;
  return fresh;
}

template <class T>
void LargeVector<T>::release(LargeVectorBuffer<T>* buffer) {
  // fetch_sub returns the earlier value, so 1 means the caller was the last user; a count of 3
  // only drops to 2.
  if (buffer->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  std::free(buffer->elements);
  delete buffer;
}

template <class T>
LargeVector<T>::LargeVector() : buffer(allocate(0)) {}

template <class T>
LargeVector<T>::LargeVector(unsigned count) : buffer(allocate(count)) {}

template <class T>
LargeVector<T>::LargeVector(const T* source, unsigned count) : buffer(allocate(count)) {
  if (count) std::memcpy(buffer->elements, source, static_cast<size_t>(count) * sizeof(T));
}

template <class T>
LargeVector<T>::LargeVector(const LargeVector& other) : buffer(other.buffer), properties(other.properties) {
  buffer->refCount.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
LargeVector<T>& LargeVector<T>::operator=(const LargeVector& other) {
  // Raised before the release so that self-assignment works: a count of 1 goes to 2 and back to 1,
  // and the buffer survives.
  other.buffer->refCount.fetch_add(1, std::memory_order_relaxed);
  release(buffer);
  buffer = other.buffer;
  if (this != &other) properties = other.properties;
  return *this;
}

template <class T>
LargeVector<T>::~LargeVector() {
  release(buffer);
}

template <class T>
unsigned LargeVector<T>::size() const {
  return buffer->count;
}

template <class T>
void LargeVector<T>::unshare() {
  // A count of 1 means no other object uses the buffer, so it is written in place.
  if (buffer->refCount.load(std::memory_order_acquire) <= 1) return;
  LargeVectorBuffer<T>* own = allocate(buffer->count);
  if (own->count) std::memcpy(own->elements, buffer->elements, static_cast<size_t>(own->count) * sizeof(T));
  release(buffer);
  buffer = own;
}

template <class T>
T* LargeVector<T>::data() {
  // Only this call separates the copies: a pointer kept from it also writes into copies made
  // later.
  unshare();
  return buffer->elements;
}

template <class T>
const T* LargeVector<T>::data() const {
  return buffer->elements;
}

template <class T>
T* LargeVector<T>::at(unsigned index) {
  unshare();
  return buffer->elements + index;
}

template <class T>
const T* LargeVector<T>::at(unsigned index) const {
  return buffer->elements + index;
}

template <class T>
void LargeVector<T>::reset() {
  // Allocated first, so a bad_alloc leaves the old elements in place.
  LargeVectorBuffer<T>* empty = allocate(0);
  release(buffer);
  buffer = empty;
}

template <class T>
boost::any LargeVector<T>::property(const std::string& key) const {
  const auto found = properties.find(key);
  return found == properties.end() ? boost::any() : found->second;
}

template <class T>
void LargeVector<T>::setProperty(const std::string& key, const boost::any& value) {
  properties[key] = value;
}

template <class T>
int LargeVector<T>::useCount() const {
  return buffer->refCount.load(std::memory_order_relaxed);
}

template class LargeVector<unsigned char>;
template class LargeVector<unsigned short>;

}  // namespace sefra
