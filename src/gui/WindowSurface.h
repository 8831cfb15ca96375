#pragma once

namespace Gui {

class Object;

// What the objects of a tree ask of the window at its root: a redraw, the
// scissor stack their drawing clips with, the client height that turns
// their coordinates into OpenGL's (origin bottom-left), and, while the
// window's kept picture is drawn, which of them it draws afresh instead. The window
// implements it, so that objects, which the window is made of, need not know
// the window.
class WindowSurface {
 public:
  virtual void requestUpdate() = 0;
  virtual void pushClipRect(int x, int y, int width, int height) = 0;
  virtual void popClipRect() = 0;
  virtual int getClientHeight() const = 0;
  virtual bool leavesOutOfPicture(const Object* object) const = 0;

 protected:
  ~WindowSurface() = default;
};

}  // namespace Gui
