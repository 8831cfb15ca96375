#pragma once

#include <cstdint>
#include <map>
#include <thread>

#include <boost/thread/mutex.hpp>

#include "sefra/ManagedStorage.h"

namespace sefra {

// Binding state shared by all copies of a bindable object. It is kept per
// thread: each thread draws with its own context, so one thread's bind must
// not stand for a bind in another thread's context.
class BindableStorage : public sefraManagedStorage {
 public:
  struct State {
    uint32_t count = 0;
    int32_t unit = 0;
  };

  boost::mutex& getBindingMutex() { return mBindingMutex; }
  // The calling thread's state; the binding mutex must be held.
  State& stateOfCurrentThread() { return mStates[std::this_thread::get_id()]; }
  void forgetCurrentThread() { mStates.erase(std::this_thread::get_id()); }

 private:
  boost::mutex mBindingMutex;
  std::map<std::thread::id, State> mStates;
};

}  // namespace sefra
