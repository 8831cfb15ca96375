#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Kova {

// A fixed set of expensive objects handed out for reuse. acquire gives the free
// object with the lowest index as a shared pointer whose deleter hands it back
// when the last holder lets go; the objects are deleted only with the pool.
//
// Destroying the pool shuts it down (every waiting and later acquire throws
// std::runtime_error "Wake up!"), waits until every handed-out object has come
// back, then deletes the objects. The destroying thread must hold none of
// them.
template <class T>
class ResourcePool {
 public:
  class Deleter {
   public:
    explicit Deleter(ResourcePool* pool) : pool(pool) {}
    void operator()(T* object) const { pool->giveBack(object); }

   private:
    ResourcePool* pool;
  };

  ResourcePool() = default;
  ~ResourcePool() {
    shutdown();
    waitAndClear();
  }
  ResourcePool(const ResourcePool&) = delete;
  ResourcePool& operator=(const ResourcePool&) = delete;

  void add(std::unique_ptr<T> object) {
    {
      std::lock_guard<std::mutex> guard(mutex);
      objects.push_back(std::move(object));
      inUse.push_back(0);
    }
    condition.notify_one();
  }

  // Blocks until an object is free. When the shared pointer cannot be made,
  // its deleter has already handed the object back before the error leaves.
  std::shared_ptr<T> acquire() {
    T* object = takeFree(true);
    return std::shared_ptr<T>(object, Deleter(this));
  }

  // As acquire, but null at once when no object is free.
  std::shared_ptr<T> tryAcquire() {
    T* object = takeFree(false);
    return object ? std::shared_ptr<T>(object, Deleter(this)) : nullptr;
  }

  void shutdown() {
    {
      std::lock_guard<std::mutex> guard(mutex);
      shutDown = true;
    }
    condition.notify_all();
  }

 private:
  T* takeFree(bool wait) {
    std::unique_lock<std::mutex> guard(mutex);
    for (;;) {
      if (shutDown) throw std::runtime_error("Wake up!");
      for (size_t i = 0; i < inUse.size(); ++i) {
        if (inUse[i] == 0) {
          inUse[i] = 1;
          return objects[i].get();
        }
      }
      if (!wait) return nullptr;
      condition.wait(guard);
    }
  }

  // Wakes a waiter while still holding the lock: once the last object is
  // back the pool may be destroyed at once, condition included.
  void giveBack(T* object) {
    std::lock_guard<std::mutex> guard(mutex);
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i].get() == object) {
        inUse[i] = 0;
        break;
      }
    }
    condition.notify_one();
  }

  // Runs after shutdown, so no acquire waits on the condition any more and
  // every wake-up of a returned object reaches this wait.
  void waitAndClear() {
    std::unique_lock<std::mutex> guard(mutex);
    condition.wait(guard, [this] {
      for (unsigned char flag : inUse) {
        if (flag != 0) return false;
      }
      return true;
    });
    inUse.clear();
    objects.clear();
  }

  bool shutDown = false;
  std::vector<std::unique_ptr<T>> objects;
  std::vector<unsigned char> inUse;
  std::mutex mutex;
  std::condition_variable condition;
};

}  // namespace Kova
