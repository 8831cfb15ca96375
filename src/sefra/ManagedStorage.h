#pragma once

#include <atomic>
#include <cstdint>

// Base of every shared GPU storage: counts the handles that point at it and
// carries a process-wide serial number. The count is atomic so that exactly
// one of several threads releasing the last handles sees it reach zero.
class sefraManagedStorage {
 public:
  sefraManagedStorage();
  sefraManagedStorage(const sefraManagedStorage&) = delete;
  sefraManagedStorage& operator=(const sefraManagedStorage&) = delete;
  virtual ~sefraManagedStorage();

  void addRef();
  // Drops one reference; true when it was the last one.
  bool releaseRef();
  uint32_t getRefCount() const;
  int32_t getSerialNumber() const { return mSerialNumber; }

 private:
  std::atomic<uint32_t> mRefCount{0};
  int32_t mSerialNumber;
};
