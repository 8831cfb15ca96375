/*
 * Sets up the GPU layer and hands out its managers by framework number. init takes either the
 * caller's context manager or one it creates for OpenGL, then starts the texture and memory
 * managers, each step only if the one before succeeded. Set-up failures come back as values, while
 * the getters throw.
 */
#include "sefra/Gpu.h"

#include "base/ErrorValue.h"
#include "sefra/ContextManager.h"
#include "sefra/CudaDeviceContext.h"
#include "sefra/OpenClDeviceContext.h"
#include "sefra/OpenGlDeviceContext.h"

namespace sefra {

Gpu::Gpu()
    : mOpenGlDeviceManager(this), mOpenClDeviceManager(this), mCudaDeviceManager(this), mTextureManager(this),
      mMemoryManager(this) {}

Gpu::~Gpu() = default;

ErrorValue Gpu::init(DeviceContext& deviceContext, ContextManagerBase* customContextManager, void* mainContext) {
  ErrorValue result;
  // Tested even when a custom manager is given, so the caller's context needs a valid framework in
  // both cases.
  if (deviceContext.getFramework() == kFrameworkInvalid) {
    result.set("Device context is invalid or uninitialized.");
  } else if (customContextManager) {
    result = initCustom(deviceContext, customContextManager);
  } else {
    result = initOpenGl(deviceContext, mainContext);
  }
  if (!result.isError) result = mTextureManager.init();
  if (!result.isError) result = mMemoryManager.init();
  result.append("Error creating GPU.");
  return result;
}

ErrorValue Gpu::initCustom(DeviceContext& deviceContext, ContextManagerBase* customContextManager) {
  // Only the pointer is kept; this class does not delete the manager, so it has to outlive its use
  // here.
  mCustomContextManager = customContextManager;
  ErrorValue result = customContextManager->init(nullptr);
  if (result.isError) return result;
  // The caller's object is overwritten from the manager's device context 0 before the switch reads
  // its framework.
  deviceContext = *customContextManager->getDeviceContext(0);
  switch (deviceContext.getFramework()) {
    case kFrameworkInvalid: return ErrorValue("Custom context manager has invalid framework");
    case kFrameworkOpenGl: mFrameworkFlags |= kFrameworkFlagOpenGl; break;
    case kFrameworkOpenCl: mFrameworkFlags |= kFrameworkFlagOpenCl; break;
    case kFrameworkCuda: mFrameworkFlags |= kFrameworkFlagCuda; break;
    default: break;
  }
  return ErrorValue();
}

ErrorValue Gpu::initOpenGl(DeviceContext& deviceContext, void* mainContext) {
  switch (deviceContext.getFramework()) {
    case kFrameworkOpenGl: break;
    case kFrameworkOpenCl: return ErrorValue("compiled without OpenCL support");
    case kFrameworkCuda: return ErrorValue("compiled without CUDA support");
    default: return ErrorValue("Not yet implemented");
  }
  // The cast relies on the switch above having returned for every framework but OpenGL.
  const auto& openGlContext = static_cast<const OpenGlDeviceContext&>(deviceContext);
  // A later init reuses the existing manager, ignores mainContext and just adds the device.
  if (!mOpenGlContextManager) {
    auto manager = std::make_unique<ContextManager<OpenGlDeviceContext>>(this, openGlContext, &mOpenGlDeviceManager);
    // A failed main context is reported here rather than at the first use.
    ErrorValue result = manager->init(mainContext);
    if (result.isError) return result;
    // Stored only after its init succeeded, so a failed attempt leaves the member null and the
    // next call tries again.
    mOpenGlContextManager = std::move(manager);
  }
  // Adds to the bits already set: the initial 1 becomes 1 | 4 = 5.
  mFrameworkFlags |= kFrameworkFlagOpenGl;
  return mOpenGlDeviceManager.addDevice(openGlContext);
}

ContextManagerBase* Gpu::getContextManager(int framework) {
  switch (framework) {
    case kFrameworkOpenGl:
      // A custom manager takes precedence over the created one until resetCustomContextManager
      // clears it.
      if (mCustomContextManager) return mCustomContextManager;
      if (!mOpenGlContextManager) throw ErrorValue("internal error: OpenGL context manager is null");
      return mOpenGlContextManager.get();
    case kFrameworkOpenCl: throw ErrorValue("internal error: OpenCL context manager is null");
    default: throw ErrorValue("invalid context manager requested");
  }
}

DeviceManagerBase* Gpu::getDeviceManager(int framework) {
  switch (framework) {
    case kFrameworkOpenGl: return &mOpenGlDeviceManager;
    case kFrameworkOpenCl: return &mOpenClDeviceManager;
    case kFrameworkCuda: return &mCudaDeviceManager;
    default: throw ErrorValue("invalid device manager requested");
  }
}

std::vector<OpenGlDeviceContext> Gpu::getOpenGlDevices() const { return mOpenGlDeviceManager.enumerateDevices(); }

}  // namespace sefra
