#pragma once

#include <cstdint>

#include "sefra/sefraManager.h"

class ErrorValue;

namespace sefra {

class DeviceContext;

// Context key: 0 for the main context, otherwise the owner's address.
using ContextKey = std::uintptr_t;

// Hands out one rendering context per owner; every operation that can fail
// returns an error value and none throws.
class ContextManagerBase : public sefraManager {
 public:
  explicit ContextManagerBase(Gpu* gpu) : sefraManager(gpu) {}

  virtual ErrorValue init(void* mainContext) = 0;
  virtual ErrorValue requestContext(ContextKey key) = 0;
  virtual ErrorValue useContext(ContextKey key) = 0;
  virtual ErrorValue releaseContext(ContextKey key) = 0;
  virtual void* getRenderingContext(ContextKey key) = 0;
  virtual const DeviceContext* getDeviceContext(ContextKey key) = 0;
};

// The key an owner object uses: its address.
template <typename T>
ContextKey contextKey(const T* owner) {
  return reinterpret_cast<ContextKey>(owner);
}

}  // namespace sefra
