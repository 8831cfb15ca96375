#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gui/KeyCodes.h"
#include "gui/Object.h"
#include "gui/WindowSurface.h"
#include "gui/Xy.h"

namespace Gui {

class Font;
class GrabObserver;
class Png;
class Resource;
class ResourceEntry;
class StillParts;

// Input-grab masks.
constexpr int kGrabMouse = 1;
constexpr int kGrabKeyboard = 2;
constexpr int kGrabAll = 3;

// The layer of dialogs, menus and pop-up lists. Among the window's own
// children it lies above every other layer, so that nothing drawn over the
// window's content (viewer overlays, panels) covers a dialog or an open menu.
constexpr int kPopupLayer = 1000;

// Root of an object tree and the platform-neutral top-level surface: routes
// input to the newest matching grab or to the tree, makes double clicks from
// quick second presses, clips drawing with a scissor stack and draws overlays
// after the tree. A concrete window supplies the platform services and the
// shared fonts and images.
class Window : public Object, public WindowSurface {
 public:
  // Scissor rectangles in OpenGL window coordinates (origin bottom-left).
  class ClippingStack {
   public:
    void push(int x, int y, int width, int height);
    void pop();
    bool empty() const { return mSaved.empty(); }

    struct Rect {
      int x;
      int y;
      int width;
      int height;
      // The smallest rectangle holding both.
      Rect united(const Rect& other) const;
    };
    Rect current() const { return mCurrent; }

   private:
    std::vector<Rect> mSaved;
    Rect mCurrent{0, 0, 2147483647, 2147483647};
  };

  explicit Window(Application* application);
  ~Window() override;

  // The layer order of every object, except that the popup layer stays on
  // top of the window's other children.
  void addChild(Object* child) override;
  // The root: there is no window above to ask for a redraw.
  void update() override {}
  void requestUpdate() override { update(); }

  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseDoubleClickEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void mouseWheelEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void keyReleaseEvent(KeyEvent& event) override;

  virtual void initGui();
  virtual void close() = 0;
  virtual void hide() = 0;
  virtual void show() = 0;
  virtual void maximize() {}
  virtual bool isMaximized() const { return false; }
  virtual void setTitle(const std::string& title) = 0;
  virtual bool canClose() { return true; }
  virtual void filesDroppedEvent(std::vector<std::string> paths) { (void)paths; }
  virtual Xy<int> getPosition() const = 0;
  virtual int getClientWidth() const = 0;
  int getClientHeight() const override = 0;
  virtual Modifiers getKeyboardModifiers() const = 0;
  // Empty when the user cancelled.
  virtual std::vector<std::string> showFileDialog(const std::string& title, bool save, const std::string& initialPath,
                                                  const std::vector<std::string>& extensions, bool basket, bool folders,
                                                  const std::string& fileName) = 0;
  virtual Resource* getResource() = 0;
  // The built-in resource of that name; null when there is none.
  virtual ResourceEntry* findResource(const std::string& name);

  virtual Font* getDefaultFont() = 0;
  virtual Font* getItalicFont() = 0;
  virtual Png* getButtonImage() = 0;
  virtual Png* getRadioButtonImage() = 0;
  virtual Png* getCheckboxImage() = 0;
  virtual Png* getScrollbarImage() = 0;
  virtual Png* getSliderImage() = 0;
  virtual Png* getTextFieldImage() = 0;
  virtual Png* getTabImage() = 0;
  virtual Png* getTabCloseImage() = 0;
  virtual Png* getFileLocatorImage() = 0;
  virtual Png* getTooltipImage() = 0;
  virtual Png* getDropdownImage() = 0;
  virtual Png* getDropdownArrowImage() = 0;
  virtual Png* getDropdownListImage() = 0;
  virtual Png* getColorWheelImage() = 0;
  virtual Png* getColorWheelPickerImage() = 0;
  virtual Font* getDialogTitleFont() = 0;
  virtual Png* getDialogImage() = 0;
  virtual Png* getDialogShadowImage() = 0;
  virtual Font* getMessageBoxTitleFont() = 0;
  virtual Font* getMessageBoxTextFont() = 0;
  virtual Font* getGroupTitleFont() = 0;
  virtual Png* getGroupWithTitleImage() = 0;
  virtual Png* getGroupWithoutTitleImage() = 0;
  virtual Png* getGroupSmallImage() = 0;
  virtual Png* getGroupSeparatorImage() = 0;
  virtual Png* getTreeArrowRightImage() = 0;
  virtual Png* getTreeArrowDownImage() = 0;
  virtual Png* getTreeProgressImage() = 0;
  virtual Png* getWarningIconImage() = 0;
  virtual Png* getBorderSunkenImage() = 0;

  // With a live part shown, the children ahead of the first one come from
  // the kept picture of the still parts, the rest are drawn afresh;
  // otherwise the whole tree is drawn. Overlays come last.
  virtual void drawWindow();
  // The children drawn afresh every frame, with all that follows them and
  // touches them: what changes without input, such as a viewer playing.
  // Their descendants are drawn with them; other children hold live
  // descendants of their own (Object::addLiveDescendants).
  virtual bool isLivePart(const Object* child) const {
    (void)child;
    return false;
  }
  // Whether the last frame showed the still parts from their kept picture.
  bool showedKeptStillParts() const;
  // A window whose frames are shown a rectangle at a time keeps its last
  // frame in the back buffer: a frame that changes only the live parts then
  // draws, and has shown, just them.
  void setKeepsBackBuffer(bool keeps) { mKeepsBackBuffer = keeps; }
  // What the last frame changed, in window pixels from the bottom left;
  // empty when it drew the whole window.
  const std::vector<ClippingStack::Rect>& getChangedRegions() const { return mChangedRegions; }
  // The frame was shown by a swap after all: what the back buffer holds
  // now is undefined.
  void backBufferReplaced() { mBackHoldsStillParts = false; }
  virtual void hideCursor() = 0;
  virtual void showCursor() = 0;
  virtual Xy<int> getMousePosition() const { return mMousePosition; }
  // Runs the function on the GUI thread at the next loop pass; any thread.
  // Not virtual: worker and timer threads post while the window may be
  // going away, so the way to post is fixed when the window is made.
  void postToGuiThread(std::function<void()> function) const { mGuiThreadPoster(std::move(function)); }
  // For work that changes only what is drawn afresh, so that its message
  // leaves the kept still parts as they are.
  void postLiveToGuiThread(std::function<void()> function);
  // For work that draws nothing unless it asks for a frame.
  void postQuietToGuiThread(std::function<void()> function);
  // For work shown with the next frame something else asks for.
  void postDeferredToGuiThread(std::function<void()> function);
  // What the object shows changed in work posted that way: when it lies
  // among the still parts, their picture is drawn anew.
  void partChanged(const Object& object) const;
  // While the picture of the still parts is drawn: whether the object is
  // drawn afresh over it instead.
  bool leavesOutOfPicture(const Object* object) const override;
  virtual void reapplySize() { resize(mWidth, mHeight); }
  virtual bool applyCursorShape(int shape) {
    (void)shape;
    return false;
  }
  virtual bool applyMousePosition(const Xy<int>& position) {
    (void)position;
    return false;
  }

  void setUtf8FileNames(bool utf8) { mUtf8FileNames = utf8; }
  bool getUtf8FileNames() const { return mUtf8FileNames; }

  void pushGrab(Object* object, int mask);
  void removeGrab(Object* object);
  bool hasGrab() const;
  bool hasGrabOfKind(int mask) const { return findGrab(mask) != nullptr; }
  Object* findGrab(int mask) const;
  // The newest grab holder; null when there is none.
  Object* getTopGrab() const;
  void setGrabObserver(GrabObserver* observer) { mGrabObserver = observer; }

  // The tooltip that user input hides; null unregisters it.
  void setTooltip(Object* tooltip) { mTooltip = tooltip; }
  Object* getTooltip() const { return mTooltip; }

  void addOverlay(Object* overlay);
  void removeOverlay(Object* overlay);

  void pushClipRect(int x, int y, int width, int height) override;
  void popClipRect() override;

  void setCursorShape(int shape);
  int getCursorShape() const { return mCursorShape; }
  void setMousePosition(const Xy<int>& position);

 protected:
  using GuiThreadPoster = std::function<void(std::function<void()>)>;
  // A window without a loop of its own runs posted functions at once.
  void setGuiThreadPoster(GuiThreadPoster poster) { mGuiThreadPoster = std::move(poster); }
  Xy<int> mMousePosition{0, 0};

 private:
  void hideTooltip();
  std::list<Object*>::const_iterator findFirstLivePart() const;
  // A frame around the live parts: the children drawn into the kept
  // picture, the descendants of theirs left out of it, and what is drawn
  // afresh (children and those descendants) with the rectangle each may
  // draw in, each list in the tree's order.
  struct FreshPart {
    Object* object;
    ClippingStack::Rect region;
  };
  struct FrameParts {
    std::vector<Object*> kept;
    std::vector<Object*> leftOut;
    std::vector<FreshPart> fresh;
  };
  FrameParts splitParts(std::list<Object*>::const_iterator firstLive) const;
  void addFreshDescendants(const Object& part, std::vector<ClippingStack::Rect>& drawnAfresh, FrameParts& parts) const;
  bool drawAroundLiveParts(std::list<Object*>::const_iterator firstLive, bool backHoldsStillParts);
  void restoreUnderFreshParts(const FrameParts& parts);
  void drawStillParts(const FrameParts& parts);
  void drawFreshPart(Object* part);
  void presentStillParts(const Object& firstLive);
  template <typename EventType>
  void routeEvent(EventType& event, int mask, void (Object::*handler)(EventType&));

  mutable std::mutex mGrabMutex;
  std::deque<std::pair<Object*, int>> mGrabs;
  mutable std::mutex mOverlayMutex;
  std::vector<Object*> mOverlays;
  std::unique_ptr<ClippingStack> mClippingStack;
  std::unique_ptr<StillParts> mStillParts;
  std::vector<const Object*> mLeftOut;
  GuiThreadPoster mGuiThreadPoster = [](std::function<void()> function) { function(); };
  bool mKeepsBackBuffer = false;
  // The back buffer holds the still parts as the kept picture has them.
  bool mBackHoldsStillParts = false;
  std::vector<ClippingStack::Rect> mChangedRegions;
  // The rectangles of the parts the last frame drew afresh.
  std::vector<ClippingStack::Rect> mFreshRegions;
  bool mUtf8FileNames = false;
  std::chrono::steady_clock::time_point mLastPressTime;
  Xy<int> mLastPressPosition{-1, -1};
  int mLastPressButton = -1;
  GrabObserver* mGrabObserver = nullptr;
  Object* mTooltip = nullptr;
  int mCursorShape = 0;
};

}  // namespace Gui
