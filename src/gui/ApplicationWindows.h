#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Application.h"

namespace Platform {
class HeapPrefault;
class InstanceLock;
struct WindowMessage;
}  // namespace Platform

namespace Gui {

class DesktopWindow;

// The toolkit application on the desktop: the single instance of the
// process, the message loop (every pass drains the pending messages and draws
// a frame of the main window when something changed), the quit protocol with
// the main window, the screen size, the clipboard and the desktop's file
// handling.
class ApplicationWindows : public Application {
 public:
  // Throws "Only one instance allowed!" when an instance exists already; the
  // existing one is left untouched.
  ApplicationWindows(const std::string& name, const sefra::OpenGlDeviceContext* deviceContext,
                     sefra::ContextManagerBase* customContextManager = nullptr);
  ~ApplicationWindows() override;

  // Throws "Application must exist before its users." when there is none.
  static ApplicationWindows* instance();

  // True for the first instance of the name; a later one asks the first to
  // bring its main window forward and gets false.
  bool checkSingleInstance(const std::string& name) override;
  // Passes until a quit is requested, with waitForWork between them.
  void run() override;
  static std::chrono::microseconds refreshPeriod();
  // One pass of the loop: the pending messages, then a frame of the main
  // window when a message came, a redraw was requested, or the frame that
  // settles the last activity is due (a refresh after it). True when it drew.
  bool runPass();
  // Waits until the next pass has work. With a frame due already (an
  // animation running), the rest of a refresh counted from passStart, so that
  // it draws at the screen's rate; with only the settling frame to come, until
  // its time, a refresh after the last change was drawn; otherwise until a
  // message or a redraw request arrives. Messages end every wait at once.
  // Waits with nothing to do fault in the heap memory that later frames grow
  // into, a step at a time while no message and no redraw request waits.
  void waitForWork(std::chrono::steady_clock::time_point passStart);
  // At most the given number of loop passes, fewer when a quit is requested,
  // each drawing a whole frame: for callers that changed the picture
  // directly, past the change marks.
  void runPasses(int passes);
  // Drains the pending messages once, without drawing; true when there were
  // any that may change the picture.
  bool processMessages();

  int getScreenWidth() override;
  int getScreenHeight() override;
  void getScreenSize(int& width, int& height);
  void showInFileBrowser(const std::string& path) override;
  void openFile(const std::string& path) override;
  void setClipboardText(const std::string& text) override;
  bool getClipboardText(std::string& text) override;

  void setMainWindow(DesktopWindow* window);
  DesktopWindow* getMainWindow() const { return mMainWindow; }
  void requestQuit();
  bool isQuitRequested() const { return mQuit; }

  // Windows register under their native window id to receive messages.
  void registerWindow(unsigned int windowId, DesktopWindow* window);
  void unregisterWindow(unsigned int windowId);

  // Faults in, a step at each idle moment, the memory the frames of a panel
  // that redraws much of the window on every move (a drag on the look
  // editor) grow into; once a run, and only for a window that shows one:
  // held from the start, it was some 45 MB more for every run that never
  // drags.
  void prepareDrawingMemory();

  boost::signals2::signal<void()> mDrivesChanged;

 private:
  // False for a message that changes nothing.
  bool dispatch(const Platform::WindowMessage& message);
  void drawMainWindow();
  bool settlingFrameDue() const;
  static void waitForMessageFor(std::chrono::steady_clock::duration left);
  void giveBackMemoryWhenQuiet();

  bool mQuit = false;
  // None until prepareDrawingMemory.
  std::unique_ptr<Platform::HeapPrefault> mDrawingMemory;
  // When the frame that settles the last change may be drawn; none once it was.
  std::optional<std::chrono::steady_clock::time_point> mSettlingFrameAt;
  // When the last frame was drawn; none once the memory it freed went back.
  std::optional<std::chrono::steady_clock::time_point> mLastFrameAt;
  DesktopWindow* mMainWindow = nullptr;
  std::map<unsigned int, DesktopWindow*> mWindows;
  std::unique_ptr<Platform::InstanceLock> mInstanceLock;
};

}  // namespace Gui
