#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "gui/DesktopWindow.h"
#include "gui/Window.h"

namespace Platform {
class MountWatcher;
struct WindowMessage;
}

namespace Gui {

// The toolkit's desktop window: it takes over the application's hidden
// offscreen window, turns the platform's messages into toolkit events, owns
// a rendering context of its own (shared with the main context) with the
// toolkit's fixed OpenGL state and pixel projection, and draws one frame
// whenever the message loop asks. Title changes and posted functions may come
// from any thread.
class WindowWindows : public Window, public DesktopWindow {
 public:
  // Throws the context manager's ErrorValue when the window's context cannot
  // be made or made current.
  explicit WindowWindows(Application* application);
  ~WindowWindows() override;

  void setPosition(int x, int y, bool absolute) override;
  void resize(int width, int height) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void update() override {}
  void close() override;
  void hide() override;
  void show() override;
  void maximize() override { mMaximized = true; }
  bool isMaximized() const override { return mMaximized; }
  void setTitle(const std::string& title) override;
  Xy<int> getPosition() const override;
  int getClientWidth() const override { return mWidth; }
  int getClientHeight() const override { return mHeight; }
  Modifiers getKeyboardModifiers() const override;
  std::vector<std::string> showFileDialog(const std::string& title, bool save, const std::string& initialPath,
                                          const std::vector<std::string>& extensions, bool basket, bool folders,
                                          const std::string& fileName) override;
  void hideCursor() override;
  void showCursor() override;
  bool applyCursorShape(int shape) override;
  bool applyMousePosition(const Xy<int>& position) override;

  // The minimum client size; values below 1 become 1.
  void setMinimumSize(int width, int height);
  void drawFrame() override;
  void resizeEvent(int width, int height);
  void captureChangedEvent();
  // The window procedure: one platform message.
  void handleMessage(const Platform::WindowMessage& message) override;
  bool allowsQuit() override { return canClose(); }
  bool takeWarpEcho(const Platform::WindowMessage& message) override;
  void* getNativeWindow() const { return mNativeWindow; }
  unsigned int getWindowId() const { return mWindowId; }
  std::string getTitle() const;

 private:
  // Shows what the frame drawn changed; false when the window cannot.
  bool showChangedRegions();
  void setFixedGlState();
  void runPostedFunction(void* address);
  void applyPendingTitle();
  void handleKey(const Platform::WindowMessage& message);
  void handleMouse(const Platform::WindowMessage& message);
  void handleWindowChange(const Platform::WindowMessage& message);
  void useOwnContext();

  mutable std::mutex mTitleMutex;
  std::string mPendingTitle;
  bool mClosing = false;
  bool mMaximized = false;
  bool mFileDialogOpen = false;
  bool mCapture = false;
  bool mIgnoreNextMove = false;
  Xy<int> mIgnoredMovePosition{0, 0};
  Xy<int> mClosingPosition{0, 0};
  void* mNativeWindow = nullptr;
  // Frames are shown by copying what changed out of the back buffer.
  bool mShowsRegions = false;
  Xy<int> mSwappedSize{-1, -1};
  unsigned int mWindowId = 0;
  // Reports drives and media coming and going as messages to this window.
  std::unique_ptr<Platform::MountWatcher> mMountWatcher;
};

}  // namespace Gui
