#pragma once

#include "sefra/DeviceContext.h"

namespace sefra {

// An OpenGL device: the pixel-format wishes (stereo) and the offscreen flag
// the offscreen window sets once its pixel format is chosen.
class OpenGlDeviceContext : public DeviceContext {
 public:
  OpenGlDeviceContext() : DeviceContext(kFrameworkOpenGl, 0) {}

  void* getExtraHandle() const { return mExtraHandle; }
  void setExtraHandle(void* handle) { mExtraHandle = handle; }
  void* getHandleA() const { return mHandleA; }
  bool getFlagA() const { return mFlagA; }
  void setHandleA(void* handle, bool flag) {
    mHandleA = handle;
    mFlagA = flag;
  }
  void* getHandleB() const { return mHandleB; }
  void setHandleB(void* handle) { mHandleB = handle; }
  bool isOffscreen() const { return mOffscreen; }
  void setOffscreen(bool offscreen) { mOffscreen = offscreen; }
  void* getHandleC() const { return mHandleC; }
  void setHandleC(void* handle) { mHandleC = handle; }
  bool isStereo() const { return mStereo; }
  void setStereo(bool stereo) { mStereo = stereo; }

 private:
  void* mExtraHandle = nullptr;
  void* mHandleA = nullptr;
  bool mFlagA = false;
  void* mHandleB = nullptr;
  bool mOffscreen = false;
  void* mHandleC = nullptr;
  bool mStereo = false;
};

}  // namespace sefra
