#include "gui/RedrawRequest.h"

#include <atomic>

#include "platform/gui/EventPump.h"

namespace Gui {

namespace {

std::atomic<bool> gRequested{false};
std::atomic<bool> gLoopIdle{false};
// Set from the start: the first frame draws everything.
std::atomic<bool> gStillChanged{true};
std::atomic<bool> gStillChangedSinceSettling{true};
thread_local int tLiveScopes = 0;
thread_local int tDeferredScopes = 0;

}  // namespace

void RedrawRequest::request() {
  if (tLiveScopes == 0) markStillChanged();
  requestLive();
}

// The two flags are set and read in opposite orders on the two sides, so
// either the requester sees the loop idle and wakes it, or the loop sees the
// request before it starts to wait.
void RedrawRequest::requestLive() {
  if (tDeferredScopes > 0) return;
  if (gRequested.exchange(true)) return;
  if (gLoopIdle.load()) Platform::postWindowMessage(0, Platform::WindowMessage::Kind::None, nullptr);
}

bool RedrawRequest::take() { return gRequested.exchange(false); }

bool RedrawRequest::pending() { return gRequested.load(); }

void RedrawRequest::waitIdle(int milliseconds) {
  gLoopIdle.store(true);
  if (!gRequested.load()) Platform::waitForWindowMessage(milliseconds);
  gLoopIdle.store(false);
}

void RedrawRequest::markStillChanged() {
  gStillChanged.store(true);
  gStillChangedSinceSettling.store(true);
}

bool RedrawRequest::takeStillChangeForSettling() { return gStillChangedSinceSettling.exchange(false); }

bool RedrawRequest::takeStillChange() { return gStillChanged.exchange(false); }

bool RedrawRequest::stillChangePending() { return gStillChanged.load(); }

RedrawRequest::LiveScope::LiveScope() { ++tLiveScopes; }

RedrawRequest::LiveScope::~LiveScope() { --tLiveScopes; }

RedrawRequest::DeferredScope::DeferredScope() { ++tDeferredScopes; }

RedrawRequest::DeferredScope::~DeferredScope() { --tDeferredScopes; }

void RedrawRequest::LiveFunction::operator()() const {
  LiveScope scope;
  body();
}

void RedrawRequest::QuietFunction::operator()() const {
  LiveScope scope;
  body();
}

void RedrawRequest::DeferredFunction::operator()() const {
  DeferredScope scope;
  body();
}

}  // namespace Gui
