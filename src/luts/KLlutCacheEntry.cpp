/*
 * Frees the table an entry owns; nulling the pointer lets clear() run again before the destructor
 * does.
 */
#include "luts/KLlutCacheEntry.h"

#include "luts/KLlut.h"

template <typename T>
KLlutCacheEntry<T>::~KLlutCacheEntry() {
  clear();
}

template <typename T>
void KLlutCacheEntry<T>::clear() {
  delete m_lut;
  m_lut = nullptr;
  m_fileName.clear();
}

template class KLlutCacheEntry<unsigned short>;
template class KLlutCacheEntry<unsigned int>;
template class KLlutCacheEntry<float>;
