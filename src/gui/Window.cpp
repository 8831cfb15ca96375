#include "gui/Window.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "gui/Application.h"
#include "gui/GrabObserver.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/RedrawRequest.h"
#include "gui/Resource.h"
#include "gui/SelfOwned.h"
#include "gui/StillParts.h"
#include "sefra/Draw.h"
#include "sefra/OffscreenLayer.h"

namespace Gui {

namespace {

constexpr double kDoubleClickMilliseconds = 350.0;
constexpr double kDoubleClickDistance = 2.0;

}  // namespace

void Window::ClippingStack::push(int x, int y, int width, int height) {
  if (mSaved.empty()) sefra::draw::enableScissor();
  mSaved.push_back(mCurrent);
  // 64-bit sums: the unlimited start rectangle reaches INT_MAX.
  const long long right =
      std::min<long long>(static_cast<long long>(x) + width, static_cast<long long>(mCurrent.x) + mCurrent.width);
  const long long top =
      std::min<long long>(static_cast<long long>(y) + height, static_cast<long long>(mCurrent.y) + mCurrent.height);
  Rect next;
  next.x = std::max(mCurrent.x, x);
  next.y = std::max(mCurrent.y, y);
  next.width = static_cast<int>(std::max<long long>(0, right - next.x));
  next.height = static_cast<int>(std::max<long long>(0, top - next.y));
  mCurrent = next;
  sefra::draw::scissor(mCurrent.x, mCurrent.y, mCurrent.width, mCurrent.height);
}

void Window::ClippingStack::pop() {
  if (mSaved.empty()) throw std::logic_error("Window::ClippingStack: attempting to pop from empty stack");
  mCurrent = mSaved.back();
  mSaved.pop_back();
  if (!mSaved.empty()) {
    sefra::draw::scissor(mCurrent.x, mCurrent.y, mCurrent.width, mCurrent.height);
  } else {
    sefra::draw::disableScissor();
  }
}

Window::Window(Application* application)
    : Object(application),
      mClippingStack(std::make_unique<ClippingStack>()),
      mStillParts(std::make_unique<StillParts>()) {
  mName = "Window";
  mWindow = this;
  mSurface = this;
}

// An open context menu owns itself until it closes; the window takes it
// along, or nothing would ever free it.
Window::~Window() {
  const std::list<Object*> children = mChildren;
  for (Object* child : children) {
    const auto* owned = dynamic_cast<const SelfOwned*>(child);
    if (owned && owned->ownsItself()) delete child;
  }
}

void Window::hideTooltip() {
  if (mTooltip) mTooltip->setVisible(false);
}

template <typename EventType>
void Window::routeEvent(EventType& event, int mask, void (Object::*handler)(EventType&)) {
  Object* grab = findGrab(mask);
  if (grab) {
    (grab->*handler)(event);
  } else {
    forwardToChildren(event, handler);
  }
}

void Window::mouseMoveEvent(MouseEvent& event) {
  mMousePosition = event.getPosition();
  routeEvent(event, kGrabMouse, &Object::mouseMoveEvent);
}

void Window::mousePressEvent(MouseEvent& event) {
  hideTooltip();
  Object* grab = findGrab(kGrabMouse);
  const double lap = std::chrono::duration<double, std::milli>(event.getTime() - mLastPressTime).count();
  mLastPressTime = event.getTime();
  const double dx = mLastPressPosition.x - event.getX();
  const double dy = mLastPressPosition.y - event.getY();
  const bool doubleClick = lap >= 0.0 && lap < kDoubleClickMilliseconds &&
                           std::sqrt(dx * dx + dy * dy) <= kDoubleClickDistance &&
                           event.getButton() == mLastPressButton;
  if (doubleClick) {
    if (grab) {
      grab->mouseDoubleClickEvent(event);
      return;
    }
    Object::mouseDoubleClickEvent(event);
    mLastPressPosition = Xy<int>(-1, -1);
    return;
  }
  if (grab) {
    grab->mousePressEvent(event);
    return;
  }
  Object::mousePressEvent(event);
  mLastPressPosition = event.getPosition();
  mLastPressButton = event.getButton();
}

void Window::mouseDoubleClickEvent(MouseEvent& event) { routeEvent(event, kGrabMouse, &Object::mouseDoubleClickEvent); }

void Window::mouseReleaseEvent(MouseEvent& event) { routeEvent(event, kGrabMouse, &Object::mouseReleaseEvent); }

void Window::mouseWheelEvent(MouseEvent& event) {
  hideTooltip();
  routeEvent(event, kGrabMouse, &Object::mouseWheelEvent);
}

void Window::keyPressEvent(KeyEvent& event) {
  hideTooltip();
  event.setPosition(mMousePosition);
  routeEvent(event, kGrabKeyboard, &Object::keyPressEvent);
}

void Window::keyReleaseEvent(KeyEvent& event) {
  event.setPosition(mMousePosition);
  routeEvent(event, kGrabKeyboard, &Object::keyReleaseEvent);
}

void Window::initGui() {
  mX = 0;
  mY = 0;
  mWidth = static_cast<int>(static_cast<double>(static_cast<float>(mApplication->getScreenWidth())) * 0.85);
  mHeight = static_cast<int>(static_cast<double>(static_cast<float>(mApplication->getScreenHeight())) * 0.85);
  if (Resource* resource = getResource()) resource->load(this);
}

ResourceEntry* Window::findResource(const std::string& name) {
  Resource* resource = getResource();
  return resource ? resource->find(name) : nullptr;
}

void Window::drawWindow() {
  mChangedRegions.clear();
  const bool backHoldsStillParts = std::exchange(mBackHoldsStillParts, false);
  const auto firstLive = findFirstLivePart();
  if (firstLive == mChildren.end()) {
    mStillParts->forget();
    drawEntireObjectEvent();
  } else if (!drawAroundLiveParts(firstLive, backHoldsStillParts)) {
    drawEntireObjectEvent();
    mStillParts->drawn();
  }
  std::lock_guard<std::mutex> lock(mOverlayMutex);
  if (std::any_of(mOverlays.begin(), mOverlays.end(), [](const Object* overlay) { return overlay->showsOverlay(); })) {
    // An overlay lies anywhere over the tree: the frame changed everywhere.
    mChangedRegions.clear();
    mBackHoldsStillParts = false;
  }
  for (Object* overlay : mOverlays) overlay->drawOverlayEvent();
}

std::list<Object*>::const_iterator Window::findFirstLivePart() const {
  return std::find_if(mChildren.begin(), mChildren.end(),
                      [this](const Object* child) { return child->isVisible() && isLivePart(child); });
}

Window::ClippingStack::Rect Window::ClippingStack::Rect::united(const Rect& other) const {
  const int left = std::min(x, other.x);
  const int bottom = std::min(y, other.y);
  const int right = std::max(x + width, other.x + other.width);
  const int top = std::max(y + height, other.y + other.height);
  return {left, bottom, right - left, top - bottom};
}

namespace {

using Rect = Window::ClippingStack::Rect;

Rect windowRectOf(const Object& object) {
  Rect rect{};
  object.getWindowRect(rect.x, rect.y, rect.width, rect.height);
  return rect;
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

Rect grown(const Rect& rect, int by) { return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by}; }

// A part with all it shows: a child may lie outside its parent (a menu's
// drop-down hangs below the bar), a shadow outside what casts it.
Rect drawnExtentOf(const Object& object) {
  Rect extent = grown(windowRectOf(object), object.getShadowReach());
  for (const Object* child : object.getChildren()) {
    if (!child->isVisible()) continue;
    extent = extent.united(drawnExtentOf(*child));
  }
  return extent;
}

bool sameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool touchesAny(const Rect& extent, const std::vector<Rect>& others) {
  return std::any_of(others.begin(), others.end(), [&](const Rect& other) { return overlap(extent, other); });
}

// The object and all above it are shown.
bool isShown(const Object& object) {
  for (const Object* o = &object; o; o = o->getParent()) {
    if (!o->isVisible()) return false;
  }
  return true;
}

// Whether the object is the part or lies inside one of them.
bool liesIn(const Object& object, const std::vector<Object*>& parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [&](const Object* part) { return part == &object || part->isAncestorOf(&object); });
}

}  // namespace

// The still parts are the children ahead of the first live one, and those
// after it that are shown and, with all they draw, touch no live part and
// nothing drawn afresh before them: drawing order matters only where parts
// overlap, so the picture of them stands for drawing them in their places.
// A kept part's live descendants, and what it draws after them over their
// rectangles, are left out of the picture and drawn afresh in their place
// in the order.
Window::FrameParts Window::splitParts(std::list<Object*>::const_iterator firstLive) const {
  FrameParts parts;
  std::vector<Rect> live;
  for (auto child = firstLive; child != mChildren.cend(); ++child) {
    if ((*child)->isVisible() && isLivePart(*child)) live.push_back(windowRectOf(**child));
  }
  std::vector<Rect> drawnAfresh;
  bool afterFirstLive = false;
  for (auto child = mChildren.cbegin(); child != mChildren.cend(); ++child) {
    Object* part = *child;
    afterFirstLive = afterFirstLive || child == firstLive;
    const bool shown = part->isVisible();
    const Rect extent = shown ? drawnExtentOf(*part) : Rect{};
    bool kept = !shown || !touchesAny(extent, drawnAfresh);
    if (afterFirstLive) kept = kept && shown && !isLivePart(part) && !touchesAny(extent, live);
    if (kept) {
      parts.kept.push_back(part);
      if (shown) addFreshDescendants(*part, drawnAfresh, parts);
      continue;
    }
    parts.fresh.push_back({part, windowRectOf(*part)});
    if (shown) drawnAfresh.push_back(extent);
  }
  return parts;
}

// The live descendants of a kept part, and after them in the drawing order
// whatever overlaps what is drawn afresh.
void Window::addFreshDescendants(const Object& part, std::vector<Rect>& drawnAfresh, FrameParts& parts) const {
  std::vector<LiveDescendant> descendants;
  part.addLiveDescendants(descendants);
  if (descendants.empty()) return;
  std::vector<Rect> freshHere;
  const std::function<void(const Object&)> walk = [&](const Object& object) {
    for (Object* child : object.getChildren()) {
      const auto named = std::find_if(descendants.begin(), descendants.end(),
                                      [&](const LiveDescendant& live) { return live.object == child; });
      const bool isLive = named != descendants.end();
      if (!isLive && !child->isVisible()) continue;
      const Rect region = drawnExtentOf(isLive ? *named->bounds : *child);
      if (!isLive && !touchesAny(region, freshHere)) {
        walk(*child);
        continue;
      }
      parts.leftOut.push_back(child);
      parts.fresh.push_back({child, region});
      freshHere.push_back(region);
      drawnAfresh.push_back(region);
    }
  };
  walk(part);
}

// When the back buffer still holds the picture from the last frame, only
// the fresh parts are drawn again and shown, with what the last frame drew
// afresh (a part gone since leaves the picture behind). A still part
// changed while the frame was drawn (a readout's report changing what lies
// beside it) has the frame drawn whole.
bool Window::drawAroundLiveParts(std::list<Object*>::const_iterator firstLive, bool backHoldsStillParts) {
  if (mDrawingSuppressed || !mVisible || mClipping || mWidth <= 0 || mHeight <= 0) return false;
  const FrameParts parts = splitParts(firstLive);
  std::vector<const Object*> pictured(parts.kept.begin(), parts.kept.end());
  pictured.push_back(nullptr);
  pictured.insert(pictured.end(), parts.leftOut.begin(), parts.leftOut.end());
  if (!mStillParts->prepare(getClientWidth(), getClientHeight(), std::move(pictured))) return false;
  sefra::OffscreenLayer& layer = mStillParts->getLayer();
  const bool pictureChanged = mStillParts->isDue();
  if (pictureChanged) {
    sefra::OffscreenLayer::Drawing into(layer);
    drawStillParts(parts);
    mStillParts->drawn();
  }
  if (mKeepsBackBuffer && backHoldsStillParts && !pictureChanged) {
    restoreUnderFreshParts(parts);
  } else {
    presentStillParts(**firstLive);
  }
  mFreshRegions.clear();
  for (const FreshPart& part : parts.fresh) {
    if (isShown(*part.object)) mFreshRegions.push_back(part.region);
    drawFreshPart(part.object);
  }
  mBackHoldsStillParts = mKeepsBackBuffer;
  if (RedrawRequest::stillChangePending()) {
    mChangedRegions.clear();
    mBackHoldsStillParts = false;
    drawEntireObjectEvent();
  }
  return true;
}

void Window::drawFreshPart(Object* part) {
  if (part->getParent() == this) {
    drawChild(part);
  } else {
    drawDescendant(part);
  }
}

// The picture goes back under every region of this frame and the last one
// that no live part painting all of its rectangle covers; all of them are
// the frame's changed regions.
void Window::restoreUnderFreshParts(const FrameParts& parts) {
  std::vector<Rect> covering;
  std::vector<Rect> regions = mFreshRegions;
  for (const FreshPart& part : parts.fresh) {
    if (!isShown(*part.object)) continue;
    regions.push_back(part.region);
    if (part.object->getParent() == this && isLivePart(part.object) && part.object->coversItsRectangle()) {
      covering.push_back(regions.back());
    }
  }
  for (const Rect& region : regions) {
    const auto shown = [&](const Rect& other) { return sameRect(other, region); };
    if (std::any_of(mChangedRegions.begin(), mChangedRegions.end(), shown)) continue;
    mChangedRegions.push_back(region);
    const auto covers = [&](const Rect& cover) { return contains(cover, region); };
    if (std::none_of(covering.begin(), covering.end(), covers)) {
      mStillParts->getLayer().presentRectangle(region.x, region.y, region.width, region.height);
    }
  }
}

// Under a live part that paints all of its rectangle nothing need be copied.
void Window::presentStillParts(const Object& firstLive) {
  sefra::OffscreenLayer& layer = mStillParts->getLayer();
  if (!firstLive.coversItsRectangle()) {
    layer.present();
    return;
  }
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  firstLive.getWindowRect(x, y, width, height);
  layer.presentAround(x, y, width, height);
}

// As drawEntireObjectEvent draws the window, with only the kept children
// and without the descendants of theirs drawn afresh.
void Window::drawStillParts(const FrameParts& parts) {
  sefra::draw::color(1.0f, 1.0f, 1.0f, 1.0f);
  try {
    drawBackgroundEvent();
    drawEvent();
  } catch (const ErrorValue& error) {
    logError("[GUI] Error in %s::drawEntireObjectEvent '%s'.", mName.c_str(), error.message.c_str());
  }
  mLeftOut.assign(parts.leftOut.begin(), parts.leftOut.end());
  try {
    for (Object* part : parts.kept) drawChild(part);
  } catch (...) {
    mLeftOut.clear();
    throw;
  }
  mLeftOut.clear();
}

bool Window::leavesOutOfPicture(const Object* object) const {
  return !mLeftOut.empty() && std::find(mLeftOut.begin(), mLeftOut.end(), object) != mLeftOut.end();
}

void Window::partChanged(const Object& object) const {
  const Object* part = &object;
  while (part->getParent() && part->getParent() != this) part = part->getParent();
  const auto firstLive = findFirstLivePart();
  if (firstLive == mChildren.cend()) {
    RedrawRequest::markStillChanged();
    return;
  }
  const FrameParts parts = splitParts(firstLive);
  if (std::find(parts.kept.begin(), parts.kept.end(), part) != parts.kept.end() && !liesIn(object, parts.leftOut)) {
    RedrawRequest::markStillChanged();
  }
}

bool Window::showedKeptStillParts() const { return mStillParts->wasCopied(); }

void Window::postLiveToGuiThread(std::function<void()> function) {
  postToGuiThread(RedrawRequest::LiveFunction{std::move(function)});
}

void Window::postQuietToGuiThread(std::function<void()> function) {
  postToGuiThread(RedrawRequest::QuietFunction{std::move(function)});
}

void Window::postDeferredToGuiThread(std::function<void()> function) {
  postToGuiThread(RedrawRequest::DeferredFunction{std::move(function)});
}

void Window::addChild(Object* child) {
  const auto firstPopup = std::find_if(mChildren.begin(), mChildren.end(),
                                       [](const Object* sibling) { return sibling->getLayer() == kPopupLayer; });
  std::list<Object*> popups;
  popups.splice(popups.end(), mChildren, firstPopup, mChildren.end());
  // A popup goes above the others, a later one above an earlier one.
  if (child->getLayer() == kPopupLayer) popups.push_back(child);
  try {
    if (child->getLayer() != kPopupLayer) Object::addChild(child);
  } catch (...) {
    mChildren.splice(mChildren.end(), popups);
    throw;
  }
  mChildren.splice(mChildren.end(), popups);
}

void Window::pushGrab(Object* object, int mask) {
  std::lock_guard<std::mutex> lock(mGrabMutex);
  if (mGrabObserver) mGrabObserver->grabsChanged(false);
  mGrabs.emplace_front(object, mask);
}

void Window::removeGrab(Object* object) {
  std::lock_guard<std::mutex> lock(mGrabMutex);
  std::erase_if(mGrabs, [object](const std::pair<Object*, int>& grab) {
    return grab.first == object || object->isAncestorOf(grab.first);
  });
  if (mGrabObserver) mGrabObserver->grabsChanged(true);
}

bool Window::hasGrab() const {
  std::lock_guard<std::mutex> lock(mGrabMutex);
  return !mGrabs.empty();
}

Object* Window::findGrab(int mask) const {
  std::lock_guard<std::mutex> lock(mGrabMutex);
  for (const auto& grab : mGrabs) {
    if (grab.second & mask) return grab.first;
  }
  return nullptr;
}

Object* Window::getTopGrab() const {
  std::lock_guard<std::mutex> lock(mGrabMutex);
  return mGrabs.empty() ? nullptr : mGrabs.front().first;
}

void Window::addOverlay(Object* overlay) {
  std::lock_guard<std::mutex> lock(mOverlayMutex);
  mOverlays.push_back(overlay);
}

void Window::removeOverlay(Object* overlay) {
  std::lock_guard<std::mutex> lock(mOverlayMutex);
  std::erase(mOverlays, overlay);
}

void Window::pushClipRect(int x, int y, int width, int height) { mClippingStack->push(x, y, width, height); }

void Window::popClipRect() { mClippingStack->pop(); }

void Window::setCursorShape(int shape) {
  if (applyCursorShape(shape)) mCursorShape = shape;
}

void Window::setMousePosition(const Xy<int>& position) {
  if (applyMousePosition(position)) mMousePosition = position;
}

}  // namespace Gui
