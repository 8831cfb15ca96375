#pragma once

#include "sefra/OpenGlDeviceContext.h"

namespace Gui {

class Application;

// The hidden window made before any other: its pixel format and device
// context hold the main OpenGL context, and the first toolkit window takes it
// over and shows it. It owns the native window.
class Offscreen {
 public:
  // Throws an ErrorValue when no window with the requested pixel format can
  // be made (no display, or no stereo visual when stereo is asked for).
  Offscreen(Application* application, const sefra::OpenGlDeviceContext* deviceContext);
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
  virtual ~Offscreen();

  sefra::OpenGlDeviceContext& getDeviceContext() { return mDeviceContext; }

 private:
  sefra::OpenGlDeviceContext mDeviceContext;
  void* mWindow = nullptr;
};

}  // namespace Gui
