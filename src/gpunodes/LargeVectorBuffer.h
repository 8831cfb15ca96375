#pragma once

#include <atomic>

namespace sefra {

// One element array shared by the LargeVector copies that use it. The count of
// users is atomic so copies may be made and dropped on different threads.
template <class T>
struct LargeVectorBuffer {
  std::atomic<int> refCount{1};
  T* elements = nullptr;
  unsigned count = 0;
};

}  // namespace sefra
