#include "gui/WindowWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include "base/CodePageConversion.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "gui/ApplicationWindows.h"
#include "gui/FileDialog.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Settings.h"
#include "gui/WindowsFileDialog.h"
#include "gui/WindowsKeyMapper.h"
#include "platform/gui/EventPump.h"
#include "platform/gui/GlContext.h"
#include "platform/gui/MountWatcher.h"
#include "platform/gui/WindowControl.h"
#include "sefra/ContextManagerBase.h"
#include "sefra/DeviceContext.h"
#include "sefra/Draw.h"
#include "sefra/GlLibrary.h"
#include "sefra/Gpu.h"

namespace Gui {

namespace {

using Kind = Platform::WindowMessage::Kind;

sefra::ContextManagerBase* contextManagerOf(sefra::Gpu* gpu) { return gpu->getContextManager(sefra::kFrameworkOpenGl); }

// Software rendering under a virtual display has no refresh to wait for; a
// real display gets vertical synchronisation. LUMORA_SWAP_INTERVAL overrides.
int swapInterval() {
  if (const char* value = std::getenv("LUMORA_SWAP_INTERVAL")) return std::atoi(value);
  const std::string name = sefra::GlLibrary::rendererName();
  const bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                        name.find("swrast") != std::string::npos;
  return software ? 0 : 1;
}

}  // namespace

WindowWindows::WindowWindows(Application* application) : Window(application) {
  mMinimumWidth = 1;
  mMinimumHeight = 1;
  sefra::ContextManagerBase* contexts = contextManagerOf(mGpu);
  const sefra::ContextKey key = sefra::contextKey(this);
  mNativeWindow = contexts->getDeviceContext(key)->getHdc();
  mWindowId = Platform::windowId(mNativeWindow);
  // By the window's id: a function posted after the window is gone is
  // dropped by the message loop.
  setGuiThreadPoster([id = mWindowId](std::function<void()> function) {
    auto posted = std::make_unique<std::function<void()>>(std::move(function));
    if (Platform::postWindowMessage(id, Kind::PostedFunction, posted.get())) posted.release();
  });
  throwOnError(contexts->requestContext(key));
  throwOnError(contexts->useContext(key));
  setFixedGlState();
  const int interval = swapInterval();
  Platform::setSwapInterval(interval);
  // Without vertical sync a swap is a copy of the whole window anyway.
  mShowsRegions = interval == 0 && Platform::canCopyGlBackRegions(mNativeWindow);
  setKeepsBackBuffer(mShowsRegions);
  auto* desktop = static_cast<ApplicationWindows*>(application);
  desktop->setMainWindow(this);
  desktop->registerWindow(mWindowId, this);
  int width = 0;
  int height = 0;
  Platform::windowSize(mNativeWindow, width, height);
  mWidth = width;
  mHeight = height;
  const unsigned int id = mWindowId;
  mMountWatcher =
      std::make_unique<Platform::MountWatcher>([id] { Platform::postWindowMessage(id, Kind::DrivesChanged, nullptr); });
}

WindowWindows::~WindowWindows() {
  mMountWatcher.reset();
  auto* desktop = static_cast<ApplicationWindows*>(mApplication);
  desktop->unregisterWindow(mWindowId);
  if (mCapture) Platform::captureMouse(false);
  sefra::ContextManagerBase* contexts = contextManagerOf(mGpu);
  contexts->releaseContext(sefra::contextKey(this));
  // The GUI thread goes back to the main context it had before the window.
  std::string ignored;
  if (!Platform::currentGlContext()) {
    Platform::makeGlContextCurrent(mNativeWindow, contexts->getRenderingContext(0), ignored);
  }
  Platform::hideWindow(mNativeWindow);
}

void WindowWindows::setFixedGlState() { sefra::draw::setFixedState(); }

void WindowWindows::useOwnContext() { throwOnError(contextManagerOf(mGpu)->useContext(sefra::contextKey(this))); }

void WindowWindows::setPosition(int x, int y, bool) {
  if (x >= 0 && y >= 0) Platform::setWindowPosition(mNativeWindow, x, y);
}

void WindowWindows::resize(int width, int height) {
  Window::resize(width, height);
  Platform::setWindowSize(mNativeWindow, mWidth, mHeight);
}

void WindowWindows::mousePressEvent(MouseEvent& event) {
  Window::mousePressEvent(event);
  if (!mCapture) {
    mCapture = true;
    Platform::captureMouse(true);
  }
}

void WindowWindows::mouseReleaseEvent(MouseEvent& event) {
  if (mCapture) {
    mCapture = false;
    Platform::captureMouse(false);
  }
  Window::mouseReleaseEvent(event);
}

void WindowWindows::close() {
  mClosingPosition = getPosition();
  auto* desktop = static_cast<ApplicationWindows*>(mApplication);
  desktop->requestQuit();
  mClosing = desktop->isQuitRequested();
}

void WindowWindows::hide() { Platform::hideWindow(mNativeWindow); }

void WindowWindows::show() { Platform::showWindow(mNativeWindow, mMaximized); }

// Look names come from clips as raw bytes; the window system takes UTF-8
// only (SDL's X11 title setter fails on malformed text, and leaks Xlib's
// converted copy when it does).
void WindowWindows::setTitle(const std::string& title) {
  std::string shown = wellFormedUtf8(title);
  std::lock_guard<std::mutex> lock(mTitleMutex);
  if (shown == mPendingTitle) return;
  mPendingTitle = std::move(shown);
  Platform::postWindowMessage(mWindowId, Kind::ApplyTitle, nullptr);
}

std::string WindowWindows::getTitle() const { return Platform::windowTitle(mNativeWindow); }

void WindowWindows::applyPendingTitle() {
  std::lock_guard<std::mutex> lock(mTitleMutex);
  Platform::setWindowTitle(mNativeWindow, mPendingTitle);
}

Xy<int> WindowWindows::getPosition() const {
  if (mClosing) return mClosingPosition;
  Xy<int> position;
  Platform::windowPosition(mNativeWindow, position.x, position.y);
  return position;
}

Modifiers WindowWindows::getKeyboardModifiers() const { return Platform::currentModifiers(true); }

std::vector<std::string> WindowWindows::showFileDialog(const std::string& title, bool save,
                                                       const std::string& initialPath,
                                                       const std::vector<std::string>& extensions, bool basket,
                                                       bool folders, const std::string& fileName) {
  // One chooser at a time: a request made while one is open (from a posted
  // function, say) is answered as cancelled.
  if (mFileDialogOpen) return {};
  mFileDialogOpen = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{mFileDialogOpen};
  auto* application = dynamic_cast<ApplicationWindows*>(getApplication());
  // A chooser asked for no folder opens where the same kind of chooser was
  // last answered, as the system's own dialogs do; the first time, home.
  Settings* settings = application ? application->getSettings() : nullptr;
  const std::string folderKey = FileDialog::lastFolderKey(title);
  const std::string startPath =
      initialPath.empty() && settings ? settings->getString(folderKey, std::string()) : initialPath;
  FileDialog::WindowsFileDialog request(this, title, startPath, extensions, fileName);
  // The loop goes on while the chooser is open; a quit request cancels it.
  request.setPassRunner([application] {
    if (!application || application->isQuitRequested()) return false;
    application->runPasses(1);
    return !application->isQuitRequested();
  });
  std::vector<std::string> paths;
  if (save) {
    paths = request.saveFile();
  } else if (!basket) {
    paths = folders ? request.pickFolder() : request.openFile();
  } else {
    paths = folders ? request.openBasketFiles() : request.openBasketPicker();
  }
  const std::string answered = FileDialog::answeredFolder(paths);
  if (settings && !answered.empty()) settings->setString(folderKey, answered);
  return paths;
}

void WindowWindows::hideCursor() { Platform::showCursor(false); }

void WindowWindows::showCursor() { Platform::showCursor(true); }

void WindowWindows::runPostedFunction(void* address) {
  std::unique_ptr<std::function<void()>> function(static_cast<std::function<void()>*>(address));
  if (!function) return;
  // A failing function must neither leak nor end the message loop.
  try {
    (*function)();
  } catch (const ErrorValue& error) {
    logError("Function posted to the GUI thread failed: %s", error.message.c_str());
  } catch (const std::exception& error) {
    logError("Function posted to the GUI thread failed: %s", error.what());
  }
}

bool WindowWindows::applyCursorShape(int shape) { return Platform::setCursorShape(shape); }

bool WindowWindows::applyMousePosition(const Xy<int>& position) {
  mIgnoreNextMove = true;
  mIgnoredMovePosition = position;
  Platform::warpMouse(mNativeWindow, position.x, position.y);
  return true;
}

bool WindowWindows::takeWarpEcho(const Platform::WindowMessage& message) {
  if (message.kind != Kind::MouseMove || !mIgnoreNextMove) return false;
  mIgnoreNextMove = false;
  // Only the move the warp itself caused is swallowed.
  return message.x == mIgnoredMovePosition.x && message.y == mIgnoredMovePosition.y;
}

void WindowWindows::setMinimumSize(int width, int height) {
  Object::setMinimumSize(std::max(width, 1), std::max(height, 1));
  Platform::setWindowMinimumSize(mNativeWindow, mMinimumWidth, mMinimumHeight);
}

void WindowWindows::drawFrame() {
  useOwnContext();
  sefra::draw::resetModelView();
  // The driver sizes its back buffer anew only after a swap: until one at
  // this size, a copy would read a buffer of the old size, and the buffer
  // holds nothing to keep.
  const Xy<int> size(getClientWidth(), getClientHeight());
  const bool copies = mShowsRegions && size.x == mSwappedSize.x && size.y == mSwappedSize.y;
  if (!copies) backBufferReplaced();
  drawWindow();
  if (copies && showChangedRegions()) return;
  // A refused copy (the window changed size meanwhile) leaves a frame that
  // may have drawn only what changed: it is drawn again whole for the swap.
  if (!getChangedRegions().empty()) {
    backBufferReplaced();
    drawWindow();
  }
  Platform::swapGlWindow(mNativeWindow);
  mSwappedSize = size;
  backBufferReplaced();
}

// One copy of the box around the changed regions: each copy waits for the
// server, and what lies between them in the back buffer is the frame too.
bool WindowWindows::showChangedRegions() {
  const std::vector<ClippingStack::Rect>& regions = getChangedRegions();
  if (regions.empty()) return Platform::copyGlBackRegion(mNativeWindow, 0, 0, getClientWidth(), getClientHeight());
  ClippingStack::Rect box = regions.front();
  for (const ClippingStack::Rect& region : regions) box = box.united(region);
  return Platform::copyGlBackRegion(mNativeWindow, box.x, box.y, box.width, box.height);
}

// The window manager has the last word on the client area, and one that
// tiles may give less than the minimum size: the window keeps the size it
// really got, so that its layout and everything placed by its size fit into
// what is shown.
void WindowWindows::resizeEvent(int width, int height) {
  mWidth = width;
  mHeight = height;
  setSize(width, height);
  useOwnContext();
  sefra::draw::setWindowProjection(width, height);
  drawFrame();
}

void WindowWindows::captureChangedEvent() {
  if (!mCapture) return;
  mCapture = false;
  Platform::captureMouse(false);
  MouseEvent release(0, 0, kButtonLeft, getKeyboardModifiers());
  mouseReleaseEvent(release);
}

void WindowWindows::handleMessage(const Platform::WindowMessage& message) {
  switch (message.kind) {
    case Kind::Close:
      close();
      if (mClosing) hide();
      break;
    case Kind::Resized:
    case Kind::Minimized:
      handleWindowChange(message);
      break;
    case Kind::FocusLost:
      captureChangedEvent();
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
      handleKey(message);
      break;
    case Kind::MouseMove:
    case Kind::ButtonDown:
    case Kind::ButtonUp:
    case Kind::Wheel:
      handleMouse(message);
      break;
    case Kind::PostedFunction:
      runPostedFunction(message.data);
      break;
    case Kind::ApplyTitle:
      applyPendingTitle();
      break;
    case Kind::DrivesChanged:
      static_cast<ApplicationWindows*>(mApplication)->mDrivesChanged();
      break;
    case Kind::Activate:
      Platform::activateWindow(mNativeWindow);
      break;
    case Kind::None:
    case Kind::Exposed:
      break;
  }
}

void WindowWindows::handleWindowChange(const Platform::WindowMessage& message) {
  // A minimised window keeps its size and projection.
  if (message.kind == Kind::Minimized) return;
  mMaximized = message.maximized;
  resizeEvent(message.width, message.height);
}

void WindowWindows::handleKey(const Platform::WindowMessage& message) {
  if (message.kind == Kind::KeyUp && message.keyStillDown) {
    logDebug("keyrelease ignored, key is still down");
    return;
  }
  KeyEvent event = WindowsKeyMapper::instance().makeKeyEvent(0, 0, message);
  if (message.kind == Kind::KeyDown) {
    keyPressEvent(event);
  } else {
    keyReleaseEvent(event);
  }
}

namespace {

// Presses and releases keep the time the windowing system gave them, where
// it gave one.
void stampWithPressTime(MouseEvent& event, const Platform::WindowMessage& message) {
  if (message.time != std::chrono::steady_clock::time_point{}) event.setTime(message.time);
}

}  // namespace

void WindowWindows::handleMouse(const Platform::WindowMessage& message) {
  const Modifiers modifiers = getKeyboardModifiers();
  switch (message.kind) {
    case Kind::MouseMove: {
      MouseEvent event(message.x, message.y, message.button, modifiers);
      mouseMoveEvent(event);
      break;
    }
    case Kind::ButtonDown: {
      MouseEvent event(message.x, message.y, message.button, modifiers);
      stampWithPressTime(event, message);
      mousePressEvent(event);
      break;
    }
    case Kind::ButtonUp: {
      MouseEvent event(message.x, message.y, message.button, modifiers);
      stampWithPressTime(event, message);
      mouseReleaseEvent(event);
      break;
    }
    default: {
      MouseEvent event(message.x, message.y, message.button, Xy<double>(0.0, message.wheelNotches * kWheelNotch),
                       modifiers);
      mouseWheelEvent(event);
      break;
    }
  }
}

}  // namespace Gui
