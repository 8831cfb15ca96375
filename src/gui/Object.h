#pragma once

#include <list>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include "gui/EventTarget.h"

namespace sefra {
class Gpu;
}

namespace Gui {

class Application;
class KeyEvent;
class MouseEvent;
class Window;
class WindowSurface;

// Base of everything the toolkit puts on screen. Siblings stack by layer (the
// smaller layer value lies on top, unlayered children (-1) below all layered
// ones); the stacking order is the drawing order and the reverse of the event
// order. Positions are stored absolute, in window coordinates. GUI thread only.
class Object : public boost::signals2::trackable, public EventTarget {
 public:
  Object(Object* parent, int layer);
  explicit Object(Application* application);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  virtual void addChild(Object* child);
  virtual void removeChild(Object* child);
  virtual void setVisible(bool visible) { mVisible = visible; }
  virtual int getX(bool absolute) const;
  virtual int getY(bool absolute) const;
  virtual void setPosition(int x, int y, bool absolute);
  virtual void resize(int width, int height);
  virtual void setSize(int width, int height);
  virtual void mouseMoveEvent(MouseEvent& event);
  virtual void mousePressEvent(MouseEvent& event);
  virtual void mouseDoubleClickEvent(MouseEvent& event);
  virtual void mouseReleaseEvent(MouseEvent& event);
  virtual void mouseWheelEvent(MouseEvent& event);
  virtual void keyPressEvent(KeyEvent& event);
  virtual void keyReleaseEvent(KeyEvent& event);
  virtual void update();
  virtual void drawEntireObjectEvent();
  virtual void drawBackgroundEvent();
  virtual void drawEvent() {}
  virtual void drawChildrenEvent();
  virtual void drawOverlayEvent() {}
  // Whether drawOverlayEvent draws anything at the moment.
  virtual bool showsOverlay() const { return false; }
  // The object's rectangle in OpenGL window coordinates (origin bottom-left);
  // returns the height.
  virtual int getWindowRect(int& x, int& y, int& width, int& height) const;
  virtual bool shouldDrawChild(Object* child) const;
  // Whether drawing the object paints every pixel of its rectangle opaquely,
  // whatever lay there before.
  virtual bool coversItsRectangle() const { return false; }
  // The alpha the object's children start their drawing with: the parent's,
  // so that a faded container fades its whole subtree.
  virtual float getDrawingOpacity() const;
  // How far the object's own drawing reaches beyond its rectangle (a
  // shadow, a frame around it).
  virtual int getShadowReach() const { return 0; }
  // A descendant that changes with every frame of a live part (a readout
  // of the frame shown), with the object whose rectangle holds all it
  // draws meanwhile.
  struct LiveDescendant {
    Object* object;
    const Object* bounds;
  };
  // The descendants the window draws afresh with every frame while it keeps
  // the rest of this object in its picture of the still parts.
  virtual void addLiveDescendants(std::vector<LiveDescendant>& descendants) const { (void)descendants; }
  // Draws the descendant alone, in its place and under its ancestors'
  // clipping, as drawing the whole object would draw it.
  void drawDescendant(Object* descendant);
  // The absolute position and the size.
  Area getTargetArea() const final;
  std::string getTargetName() const final { return mName; }

  std::string getName() const { return mName; }
  Application* getApplication() const { return mApplication; }
  Window* getWindow() const { return mWindow; }
  sefra::Gpu* getGpu() const { return mGpu; }
  Object* getParent() const { return mParent; }
  const std::list<Object*>& getChildren() const { return mChildren; }
  int getWidth() const { return mWidth; }
  int getHeight() const { return mHeight; }
  bool isVisible() const { return mVisible; }
  bool isClipping() const { return mClipping; }
  int getLayer() const { return mLayer; }
  int getMinimumWidth() const { return mMinimumWidth; }
  int getMinimumHeight() const { return mMinimumHeight; }
  int getMaximumWidth() const { return mMaximumWidth; }
  int getMaximumHeight() const { return mMaximumHeight; }

  void setClipping(bool clipping) { mClipping = clipping; }
  void setDrawingSuppressed(bool suppressed) { mDrawingSuppressed = suppressed; }
  void setMinimumSize(int width, int height);
  void setMaximumSize(int width, int height);
  void setParent(Object* newParent);
  bool isAncestorOf(const Object* other) const;
  void setLayer(int layer);
  void moveBy(int dx, int dy);
  int mapToLocalX(int x) const { return x - mX; }
  int mapToLocalY(int y) const { return y - mY; }

  boost::signals2::signal<void(Object&, int, int)> mMoved;
  boost::signals2::signal<void(Object&, int, int)> mResized;

 protected:
  std::string mName = "Object";
  Application* mApplication = nullptr;
  Window* mWindow = nullptr;
  // The same window, as what the object's own drawing and updates use of it.
  WindowSurface* mSurface = nullptr;
  sefra::Gpu* mGpu = nullptr;
  Object* mParent = nullptr;
  std::list<Object*> mChildren;
  bool mVisible = true;
  bool mClipping = false;
  int mX = 0;
  int mY = 0;
  int mWidth = 0;
  int mHeight = 0;
  int mMinimumWidth = 0;
  int mMinimumHeight = 0;
  int mMaximumWidth = -1;
  int mMaximumHeight = -1;
  int mLayer = -1;
  bool mDrawingSuppressed = false;

 protected:
  // Hands the event to the visible children, topmost first, until one
  // accepts it (instantiated for mouse and key events).
  template <typename EventType>
  void forwardToChildren(EventType& event, void (Object::*handler)(EventType&));
  // The children from first up to last, each moved to its place; the ones
  // shouldDrawChild refuses are left out.
  void drawChildren(std::list<Object*>::const_iterator first, std::list<Object*>::const_iterator last);
  void drawChild(Object* child);

 private:
  void shiftDescendants(int dx, int dy);
  void drawOwnLayers();
};

}  // namespace Gui
