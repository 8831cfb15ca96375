#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/thread/mutex.hpp>

#include "sefra/CudaDeviceContext.h"
#include "sefra/DeviceManager.h"
#include "sefra/OpenClDeviceContext.h"
#include "sefra/OpenGlDeviceContext.h"
#include "sefra/TextureManager.h"
#include "sefra/sefraMemoryManager.h"

class ErrorValue;

namespace sefra {

class ContextManagerBase;
class DeviceContext;
template <typename D>
class ContextManager;

// Framework flag bits.
constexpr uint32_t kFrameworkFlagCuda = 1;
constexpr uint32_t kFrameworkFlagOpenCl = 2;
constexpr uint32_t kFrameworkFlagOpenGl = 4;

// The one object through which the program reaches the OpenGL resource
// layer: the context manager, the device managers, the texture registry, the
// memory manager and the GPU-wide upload mutex (which callers hold from mapping a texture to
// unmapping it; the GPU object never locks it itself). Only OpenGL is served.
class Gpu {
 public:
  Gpu();
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;
  virtual ~Gpu();

  // Creates the context manager (which makes the main context current on the
  // calling thread) for an OpenGL device context. Returns its errors behind
  // "Error creating GPU.".
  ErrorValue init(DeviceContext& deviceContext, ContextManagerBase* customContextManager, void* mainContext);

  // Throws an ErrorValue for unknown numbers and missing managers.
  ContextManagerBase* getContextManager(int framework);
  DeviceManagerBase* getDeviceManager(int framework);
  DeviceManager<OpenGlDeviceContext>* getOpenGlDeviceManager() { return &mOpenGlDeviceManager; }
  DeviceManager<OpenClDeviceContext>* getOpenClDeviceManager() { return &mOpenClDeviceManager; }
  DeviceManager<CudaDeviceContext>* getCudaDeviceManager() { return &mCudaDeviceManager; }
  sefraTextureManager* getTextureManager() { return &mTextureManager; }
  sefraMemoryManager* getMemoryManager() { return &mMemoryManager; }
  boost::mutex& getMutex() { return mMutex; }

  std::vector<OpenGlDeviceContext> getOpenGlDevices() const;
  std::vector<OpenClDeviceContext> getOpenClDevices() const { return {}; }
  std::vector<CudaDeviceContext> getCudaDevices() const { return {}; }

  uint32_t getFrameworkFlags() const { return mFrameworkFlags; }
  bool hasCudaFlag() const { return (mFrameworkFlags & kFrameworkFlagCuda) != 0; }
  bool hasOpenClFlag() const { return (mFrameworkFlags & kFrameworkFlagOpenCl) != 0; }
  void resetCustomContextManager() { mCustomContextManager = nullptr; }

 private:
  ErrorValue initCustom(DeviceContext& deviceContext, ContextManagerBase* customContextManager);
  ErrorValue initOpenGl(DeviceContext& deviceContext, void* mainContext);

  boost::mutex mMutex;
  ContextManagerBase* mCustomContextManager = nullptr;
  std::unique_ptr<ContextManager<OpenGlDeviceContext>> mOpenGlContextManager;
  DeviceManager<OpenGlDeviceContext> mOpenGlDeviceManager;
  DeviceManager<OpenClDeviceContext> mOpenClDeviceManager;
  DeviceManager<CudaDeviceContext> mCudaDeviceManager;
  sefraTextureManager mTextureManager;
  sefraMemoryManager mMemoryManager;
  uint32_t mFrameworkFlags = kFrameworkFlagCuda;
};

}  // namespace sefra
