#include "gui/ApplicationWindows.h"

#include <cstdio>
#include <functional>

#include "base/ErrorValue.h"
#include "base/FrameTimeline.h"
#include "base/LogFrontEnds.h"
#include "gui/DesktopWindow.h"
#include "gui/RedrawRequest.h"
#include "platform/HeapPrefault.h"
#include "platform/HeapRetention.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/EventPump.h"
#include "platform/gui/InstanceLock.h"
#include "platform/gui/WindowControl.h"
#include "sefra/GlTurn.h"

namespace Gui {

namespace {

ApplicationWindows* gInstance = nullptr;

// Above what the window's frames free, with the memory faulted in ahead for
// them. Large blocks (a 4K frame) are mapped apart and handed back when
// freed, whatever this says.
constexpr std::size_t kRetainedDrawingMemory = 256u << 20;
// Software OpenGL's memory for a frame grows with what the frame draws: the
// first frame to draw more than any before took the difference fresh from
// the system, a page fault a page (the first step of a drag on the look
// panel: some 3,500 faults, 13 ms where a fault costs 3.7 us). Faulted in
// at idle moments, it is there when needed; less bought nothing (16, 32
// or 48 MB faulted in at the start left as many faults).
constexpr std::size_t kPrefaultedDrawingMemory = 64u << 20;
// The whole took some 120 ms of a core where faults are slow: in one go at
// the first idle moment, which may come between the first frames of a clip
// played as it opens, it held those frames back. A step is short beside a
// frame's time.
constexpr std::size_t kPrefaultStepBytes = 2u << 20;
// Beyond a drag's pauses and a clip's stops between two steps.
constexpr std::chrono::seconds kQuietBeforeGivingBack{1};

// Checked before anything is built, so that a refused second instance never
// touches the first one's windows or OpenGL contexts.
const std::string& checkedName(const std::string& name) {
  if (gInstance) throw ErrorValue("Only one instance allowed!");
  return name;
}

template <class Work>
bool isPosted(const Platform::WindowMessage& message) {
  return message.kind == Platform::WindowMessage::Kind::PostedFunction && message.data &&
         static_cast<std::function<void()>*>(message.data)->target<Work>() != nullptr;
}

}  // namespace

ApplicationWindows::ApplicationWindows(const std::string& name, const sefra::OpenGlDeviceContext* deviceContext,
                                       sefra::ContextManagerBase* customContextManager)
    : Application(checkedName(name), deviceContext, customContextManager) {
  gInstance = this;
  // Software OpenGL copies its state into fresh memory for every draw and
  // frees it after each frame: kept in the heap, it is not faulted in anew
  // on every frame, which made the first moves of a drag the slowest.
  Platform::retainFreedHeapMemory(kRetainedDrawingMemory);
}

ApplicationWindows::~ApplicationWindows() {
  // Functions posted to windows that are gone never run; free them.
  Platform::WindowMessage message;
  while (Platform::pollWindowMessage(message)) {
    if (message.kind == Platform::WindowMessage::Kind::PostedFunction) {
      delete static_cast<std::function<void()>*>(message.data);
    }
  }
  mInstanceLock.reset();
  gInstance = nullptr;
}

ApplicationWindows* ApplicationWindows::instance() {
  if (!gInstance) throw ErrorValue("Application must exist before its users.");
  return gInstance;
}

bool ApplicationWindows::checkSingleInstance(const std::string& name) {
  if (!mInstanceLock) {
    // Runs on the lock's thread: the request reaches the window as a message.
    mInstanceLock = std::make_unique<Platform::InstanceLock>(
        name, [] { Platform::postWindowMessage(0, Platform::WindowMessage::Kind::Activate, nullptr); });
  }
  return mInstanceLock->acquire();
}

void ApplicationWindows::run() {
  while (!mQuit) {
    const auto start = std::chrono::steady_clock::now();
    if (runPass()) mLastFrameAt = start;
    if (!mQuit) waitForWork(start);
  }
}

std::chrono::microseconds ApplicationWindows::refreshPeriod() {
  constexpr int kUsualRefreshRate = 60;
  const int rate = Platform::primaryScreenRefreshRate();
  return std::chrono::microseconds(1000000 / (rate > 0 ? rate : kUsualRefreshRate));
}

void ApplicationWindows::runPasses(int passes) {
  for (int pass = 0; pass < passes && !mQuit; ++pass) {
    sefra::GlTurn turn;
    processMessages();
    RedrawRequest::take();
    RedrawRequest::markStillChanged();
    drawMainWindow();
  }
}

// Some parts lay themselves out while they draw, so the frame after a change
// can differ from the first one drawn for it: one more frame, a refresh
// after the activity stops, settles them, where drawing on every input would
// double the cost of a drag. A message that changes nothing (the pointer
// arriving where a control warped it) leaves it where it was: drawing it
// then would put a whole frame in front of the next step of a drag. A frame
// that changed only the parts drawn afresh (a playing clip's next picture)
// has nothing to settle: one more would redraw the viewer for every picture.
bool ApplicationWindows::runPass() {
  FrameTimeline::mark(FrameTimeline::Stage::kPassStart);
  sefra::GlTurn turn;
  FrameTimeline::mark(FrameTimeline::Stage::kPassTurnHeld);
  const bool messages = processMessages();
  const bool requested = RedrawRequest::take();
  const bool changed = messages || requested;
  if (!changed && !settlingFrameDue()) return false;
  const bool stillChanged = RedrawRequest::takeStillChangeForSettling();
  FrameTimeline::mark(FrameTimeline::Stage::kDrawStart);
  drawMainWindow();
  FrameTimeline::mark(FrameTimeline::Stage::kDrawn);
  if (changed && (stillChanged || RedrawRequest::takeStillChangeForSettling())) {
    mSettlingFrameAt = std::chrono::steady_clock::now() + refreshPeriod();
  } else {
    mSettlingFrameAt.reset();
  }
  return true;
}

bool ApplicationWindows::settlingFrameDue() const {
  return mSettlingFrameAt && std::chrono::steady_clock::now() >= *mSettlingFrameAt;
}

// A swap with vertical sync lasts until the screen's next refresh; a
// software renderer has none and would draw an animation's frames back to
// back, keeping every core busy for pictures nobody sees. So a pass with a
// frame due waits out the rest of a refresh; with none, nothing is drawn
// until something happens, or the settling frame's time comes. Idle
// moments fault in the memory frames will grow into, a step at a time, so
// that a message or a frame that arrives meanwhile waits one step at most.
void ApplicationWindows::waitForWork(std::chrono::steady_clock::time_point passStart) {
  if (RedrawRequest::pending()) {
    waitForMessageFor(refreshPeriod() - (std::chrono::steady_clock::now() - passStart));
    return;
  }
  if (mSettlingFrameAt) {
    waitForMessageFor(*mSettlingFrameAt - std::chrono::steady_clock::now());
    return;
  }
  if (mDrawingMemory && !mDrawingMemory->done()) {
    while (!mDrawingMemory->done() && !RedrawRequest::pending() && !Platform::waitForWindowMessage(0)) {
      mDrawingMemory->step(kPrefaultStepBytes);
    }
    if (!mDrawingMemory->done()) return;
  }
  constexpr int kLongestIdleWaitMilliseconds = 1000;
  RedrawRequest::waitIdle(kLongestIdleWaitMilliseconds);
  giveBackMemoryWhenQuiet();
}

// What the frames freed is kept for the frames that follow (see
// kRetainedDrawingMemory); once none has come for a while the picture
// stands, and the memory goes back: for a 1080p still on the screen some
// 37 MB. Not once the look editor has been shown, whose drags want it ready.
void ApplicationWindows::giveBackMemoryWhenQuiet() {
  if (mDrawingMemory || !mLastFrameAt || std::chrono::steady_clock::now() - *mLastFrameAt < kQuietBeforeGivingBack)
    return;
  Platform::giveBackFreedHeapMemory();
  mLastFrameAt.reset();
}

void ApplicationWindows::prepareDrawingMemory() {
  if (!mDrawingMemory) mDrawingMemory = std::make_unique<Platform::HeapPrefault>(kPrefaultedDrawingMemory);
}

void ApplicationWindows::waitForMessageFor(std::chrono::steady_clock::duration left) {
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left);
  if (wait.count() > 0) Platform::waitForWindowMessage(static_cast<int>(wait.count()));
}

void ApplicationWindows::drawMainWindow() {
  if (!mQuit && mMainWindow) mMainWindow->drawFrame();
}

bool ApplicationWindows::processMessages() {
  sefra::GlTurn turn;
  Platform::WindowMessage message;
  bool any = false;
  while (Platform::pollWindowMessage(message)) {
    if (dispatch(message)) any = true;
  }
  return any;
}

// Every message may change what the still parts show, bar the wake-up of a
// redraw request and work that says it changes only the live parts. Some
// change nothing drawn by themselves: the wake-up (the request it wakes the
// loop for draws, and may have been drawn before its wake-up arrives), the
// pointer's arrival where a control warped it, the title, which the desktop
// draws, quiet work, which asks for a frame when it changes something, and
// deferred work, which waits for one. A frame for any of them would stand
// in front of the next step of a drag on a wheel or a slider (which warp the
// pointer back after each move, and whose first step marks the title), or
// of the next frame of a playing clip (which reports its position and rate
// with every frame).
bool ApplicationWindows::dispatch(const Platform::WindowMessage& message) {
  auto found = mWindows.find(message.windowId);
  DesktopWindow* window = found != mWindows.end() ? found->second : mMainWindow;
  if (window && window->takeWarpEcho(message)) return false;
  const bool drawsNothing = message.kind == Platform::WindowMessage::Kind::None ||
                            message.kind == Platform::WindowMessage::Kind::ApplyTitle ||
                            isPosted<RedrawRequest::QuietFunction>(message) ||
                            isPosted<RedrawRequest::DeferredFunction>(message);
  const bool live = drawsNothing || isPosted<RedrawRequest::LiveFunction>(message);
  if (!live) RedrawRequest::markStillChanged();
  if (window) {
    window->handleMessage(message);
  } else if (message.kind == Platform::WindowMessage::Kind::PostedFunction) {
    delete static_cast<std::function<void()>*>(message.data);
  } else if (message.kind == Platform::WindowMessage::Kind::DrivesChanged) {
    mDrivesChanged();
  }
  return !drawsNothing;
}

int ApplicationWindows::getScreenWidth() {
  int width = 0;
  int height = 0;
  getScreenSize(width, height);
  return width;
}

int ApplicationWindows::getScreenHeight() {
  int width = 0;
  int height = 0;
  getScreenSize(width, height);
  return height;
}

void ApplicationWindows::getScreenSize(int& width, int& height) { Platform::primaryScreenSize(width, height); }

void ApplicationWindows::showInFileBrowser(const std::string& path) { Platform::showInFileManager(path); }

void ApplicationWindows::openFile(const std::string& path) { Platform::openWithDefaultProgram(path); }

void ApplicationWindows::setClipboardText(const std::string& text) {
  std::string error;
  if (!Platform::setClipboardText(text, error)) logWarning("Unable to open clipboard: %s", error.c_str());
}

bool ApplicationWindows::getClipboardText(std::string& text) { return Platform::clipboardText(text); }

void ApplicationWindows::setMainWindow(DesktopWindow* window) {
  if (!mMainWindow) mMainWindow = window;
}

void ApplicationWindows::requestQuit() { mQuit = mMainWindow ? mMainWindow->allowsQuit() : true; }

void ApplicationWindows::registerWindow(unsigned int windowId, DesktopWindow* window) { mWindows[windowId] = window; }

void ApplicationWindows::unregisterWindow(unsigned int windowId) {
  auto found = mWindows.find(windowId);
  if (found == mWindows.end()) return;
  if (mMainWindow == found->second) mMainWindow = nullptr;
  mWindows.erase(found);
}

}  // namespace Gui
