/*
 * Sets and reads the calling thread's name through pthread calls.
 */
#include "platform/ThreadName.h"

#include <pthread.h>

namespace Platform {

namespace {
constexpr size_t kMaxThreadNameBytes = 15;
}

void setCurrentThreadName(const std::string& name) {
  // pthread_setname_np fails with ERANGE on a longer name and would leave the old one in place.
  std::string cut = name.substr(0, kMaxThreadNameBytes);
  pthread_setname_np(pthread_self(), cut.c_str());
}

std::string currentThreadName() {
  char buffer[kMaxThreadNameBytes + 1] = {};
  if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
  return buffer;
}

}  // namespace Platform
