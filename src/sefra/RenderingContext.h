#pragma once

#include <thread>

#include "sefra/OpenGlDeviceContext.h"

class ErrorValue;

namespace sefra {

// One native OpenGL context, made on the device context's window. It is bound
// to the first thread that makes it current and refused on every other.
class RenderingContext {
 public:
  RenderingContext() = default;
  virtual ~RenderingContext() = default;

  ErrorValue create(const OpenGlDeviceContext& deviceContext, const RenderingContext* shareContext);
  ErrorValue activate();
  virtual ErrorValue release();

  void* getHandle() const { return mHandle; }
  void setHandle(void* handle) { mHandle = handle; }
  const OpenGlDeviceContext& getDeviceContext() const { return mDeviceContext; }
  void setDeviceContext(const OpenGlDeviceContext& deviceContext) { mDeviceContext = deviceContext; }
  bool isCreated() const { return mCreated; }
  bool isCurrent() const { return mCurrent; }

  static void* currentNativeContext();

 private:
  void* mHandle = nullptr;
  OpenGlDeviceContext mDeviceContext;
  bool mCreated = false;
  bool mCurrent = false;
  std::thread::id mThreadId;
};

}  // namespace sefra
