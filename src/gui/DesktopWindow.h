#pragma once

namespace Platform {
struct WindowMessage;
}

namespace Gui {

// A window of the desktop application as its message loop sees it: it takes
// the messages addressed to it, draws a frame, and says whether the user may
// quit now. The window implements it, so that the loop need not know the
// window.
class DesktopWindow {
 public:
  virtual void handleMessage(const Platform::WindowMessage& message) = 0;
  virtual void drawFrame() = 0;
  virtual bool allowsQuit() = 0;
  // True, once, for the move that the last warp of the pointer caused: it
  // changes nothing, so it is neither handled nor drawn.
  virtual bool takeWarpEcho(const Platform::WindowMessage& message) = 0;

 protected:
  ~DesktopWindow() = default;
};

}  // namespace Gui
