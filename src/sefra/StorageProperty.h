#pragma once

#include <cstdio>
#include <string>
#include <typeinfo>

#include <boost/core/demangle.hpp>
#include <boost/signals2/signal.hpp>

// Handle over a shared storage S (derived from sefraManagedStorage). Copies
// share the storage; the handle that drops the last reference emits its own
// signal and deletes the storage, whose destructor frees the GL object.
template <typename S>
class sefraStorageProperty {
 public:
  explicit sefraStorageProperty(S* fresh) { setStorage(fresh); }
  sefraStorageProperty(const sefraStorageProperty& other) : mStorage(other.mStorage), mName(other.mName) {
    mStorage->addRef();
  }
  sefraStorageProperty& operator=(const sefraStorageProperty& other) {
    if (&other == this) return *this;
    // Take the new reference first: assigning a handle of the same storage
    // must not let the count touch zero.
    other.mStorage->addRef();
    releaseStorage(true);
    mStorage = other.mStorage;
    mName = other.mName;
    return *this;
  }
  virtual ~sefraStorageProperty() { releaseStorage(true); }

  // Replaces the storage by a fresh one; the old one is deleted (without the
  // signal) when this handle held its last reference.
  void setStorage(S* fresh) {
    mName = "class " + boost::core::demangle(typeid(S).name());
    releaseStorage(false);
    mStorage = fresh;
    mStorage->addRef();
  }

  S* getStorage() const { return mStorage; }
  const std::string& getStorageName() const { return mName; }

  virtual void print(const char* text) const {
    std::printf("%s - %s [ref count %u]\n", mName.c_str(), text, mStorage ? mStorage->getRefCount() : 0u);
  }

  boost::signals2::signal<void()> mReleased;

 private:
  void releaseStorage(bool emit) {
    if (!mStorage) return;
    if (mStorage->releaseRef()) {
      if (emit) mReleased();
      delete mStorage;
    }
    mStorage = nullptr;
  }

  S* mStorage = nullptr;
  std::string mName;
};
