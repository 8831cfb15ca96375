/*
 * Takes one native context from creation through activation to deletion. create stores a copy of
 * the device context along with the new handle, and activate uses both to make the context current
 * and notes the calling thread. release deletes the context and clears the handle, after which
 * create can be called again. Failures come back as ErrorValue texts.
 */
#include "sefra/RenderingContext.h"

#include <string>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"

namespace sefra {

ErrorValue RenderingContext::create(const OpenGlDeviceContext& deviceContext, const RenderingContext* shareContext) {
  // Refused while a handle is held, because overwriting it would lose the existing context.
  if (mHandle) return ErrorValue("OpenGL context has already been created");
  ErrorValue result;
  if (deviceContext.getFramework() == kFrameworkInvalid) {
    result.set("Invalid device");
  } else {
    mDeviceContext = deviceContext;
    std::string reason;
    // Without a context to share with, a null handle is passed on.
    void* share = shareContext ? shareContext->mHandle : nullptr;
    mHandle = Platform::createGlContext(mDeviceContext.getHdc(), share, reason);
    if (!mHandle) {
      result.set("%s", reason.c_str());
    } else {
      // The new context is not current: these are the texts of whatever
      // context the calling thread has current, "unknown" when none.
      mDeviceContext.readCurrentContextStrings();
      mCreated = true;
    }
  }
  result.append("Error creating rendering context.");
  return result;
}

ErrorValue RenderingContext::activate() {
  if (mCurrent) {
    // A repeated call from the owning thread succeeds without another platform call.
    if (mThreadId == std::this_thread::get_id()) return ErrorValue();
    return ErrorValue("Rendering context is already active in another thread");
  }
  ErrorValue result;
  std::string reason;
  if (mDeviceContext.getFramework() != kFrameworkOpenGl) {
    result.set("internal error: device context %s instead of OpenGL", mDeviceContext.getFrameworkName().c_str());
  } else if (!mDeviceContext.getHdc()) {
    result.set("Device context is invalid.");
  } else if (!Platform::makeGlContextCurrent(mDeviceContext.getHdc(), mHandle, reason)) {
    result.set("%s", reason.c_str());
  } else {
    // Thread and flag are set only after the platform call succeeds, so a failed activation can be
    // tried again, from another thread too.
    mThreadId = std::this_thread::get_id();
    mCurrent = true;
  }
  result.append("Error activating rendering context.");
  return result;
}

ErrorValue RenderingContext::release() {
  // Acts only on a context that create made and activate made current. Clearing the thread id ends
  // the tie to the old thread.
  if (mHandle && mCreated && mCurrent) {
    Platform::deleteGlContext(mHandle);
    mHandle = nullptr;
    mCurrent = false;
    mThreadId = std::thread::id();
  }
  return ErrorValue();
}

void* RenderingContext::currentNativeContext() { return Platform::currentGlContext(); }

}  // namespace sefra
