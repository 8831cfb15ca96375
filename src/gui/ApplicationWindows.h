#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Application.h"

namespace Platform {
class InstanceLock;
struct WindowMessage;
}

namespace Gui {

class WindowWindows;

// The toolkit application on the desktop: the single instance of the
// process, the message loop that never waits (every pass drains the pending
// messages and draws one frame of the main window), the quit protocol with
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
  // Passes until a quit is requested, each lasting at least one refresh of
  // the screen (refreshPeriod) unless a message arrives.
  void run() override;
  static std::chrono::microseconds refreshPeriod();
  // At most the given number of loop passes, fewer when a quit is requested.
  void runPasses(int passes);
  // Drains the pending messages once, without drawing.
  void processMessages();

  int getScreenWidth() override;
  int getScreenHeight() override;
  void getScreenSize(int& width, int& height);
  void showInFileBrowser(const std::string& path) override;
  void openFile(const std::string& path) override;
  void setClipboardText(const std::string& text) override;
  bool getClipboardText(std::string& text) override;

  void setMainWindow(WindowWindows* window);
  WindowWindows* getMainWindow() const { return mMainWindow; }
  void requestQuit();
  bool isQuitRequested() const { return mQuit; }

  // Windows register under their native window id to receive messages.
  void registerWindow(unsigned int windowId, WindowWindows* window);
  void unregisterWindow(unsigned int windowId);

  boost::signals2::signal<void()> mDrivesChanged;

 private:
  void dispatch(const Platform::WindowMessage& message);
  void runPass();

  bool mQuit = false;
  WindowWindows* mMainWindow = nullptr;
  std::map<unsigned int, WindowWindows*> mWindows;
  std::unique_ptr<Platform::InstanceLock> mInstanceLock;
};

}  // namespace Gui
