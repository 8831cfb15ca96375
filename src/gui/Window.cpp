#include "gui/Window.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/ErrorValue.h"
#include "base/HighPerfTimer.h"
#include "base/LogFrontEnds.h"
#include "gui/Application.h"
#include "gui/ContextMenu.h"
#include "gui/GrabObserver.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/RedrawRequest.h"
#include "gui/Resource.h"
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
  const long long right = std::min<long long>(static_cast<long long>(x) + width,
                                              static_cast<long long>(mCurrent.x) + mCurrent.width);
  const long long top = std::min<long long>(static_cast<long long>(y) + height,
                                            static_cast<long long>(mCurrent.y) + mCurrent.height);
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
      mStillParts(std::make_unique<StillParts>()),
      mDoubleClickTimer(std::make_unique<Kova::HighPerfTimer>()) {
  mName = "Window";
  mWindow = this;
}

// An open context menu owns itself until it closes; the window takes it
// along, or nothing would ever free it.
Window::~Window() {
  const std::list<Object*> children = mChildren;
  for (Object* child : children) {
    auto* menu = dynamic_cast<ContextMenu*>(child);
    if (menu && menu->isOpen()) delete menu;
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
  const double lap = mDoubleClickTimer->lapMilliseconds();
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

void Window::mouseDoubleClickEvent(MouseEvent& event) {
  routeEvent(event, kGrabMouse, &Object::mouseDoubleClickEvent);
}

void Window::mouseReleaseEvent(MouseEvent& event) {
  routeEvent(event, kGrabMouse, &Object::mouseReleaseEvent);
}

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
  const auto firstLive = findFirstLivePart();
  if (firstLive == mChildren.end()) {
    mStillParts->forget();
    drawEntireObjectEvent();
  } else if (!drawAroundLiveParts(firstLive)) {
    drawEntireObjectEvent();
    mStillParts->drawn();
  }
  std::lock_guard<std::mutex> lock(mOverlayMutex);
  for (Object* overlay : mOverlays) overlay->drawOverlayEvent();
}

std::list<Object*>::const_iterator Window::findFirstLivePart() const {
  return std::find_if(mChildren.begin(), mChildren.end(),
                      [this](const Object* child) { return child->isVisible() && isLivePart(child); });
}

// The tree's own order holds: the still parts all lie before the first live
// one, so the picture of them stands for drawing them in that place.
bool Window::drawAroundLiveParts(std::list<Object*>::const_iterator firstLive) {
  if (mDrawingSuppressed || !mVisible || mClipping || mWidth <= 0 || mHeight <= 0) return false;
  if (!mStillParts->prepare(getClientWidth(), getClientHeight(), *firstLive)) return false;
  sefra::OffscreenLayer& layer = mStillParts->getLayer();
  if (mStillParts->isDue()) {
    sefra::OffscreenLayer::Drawing into(layer);
    drawStillParts(firstLive);
    mStillParts->drawn();
  }
  presentStillParts(**firstLive);
  drawChildren(firstLive, mChildren.end());
  return true;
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

// As drawEntireObjectEvent draws the window, up to the first live part.
void Window::drawStillParts(std::list<Object*>::const_iterator firstLive) {
  sefra::draw::color(1.0f, 1.0f, 1.0f, 1.0f);
  try {
    drawBackgroundEvent();
    drawEvent();
  } catch (const ErrorValue& error) {
    logError("[GUI] Error in %s::drawEntireObjectEvent '%s'.", mName.c_str(), error.message.c_str());
  }
  drawChildren(mChildren.begin(), firstLive);
}

void Window::partChanged(const Object& object) const {
  const Object* part = &object;
  while (part->getParent() && part->getParent() != this) part = part->getParent();
  const auto firstLive = findFirstLivePart();
  if (std::find(mChildren.cbegin(), firstLive, part) != firstLive) RedrawRequest::markStillChanged();
}

bool Window::showedKeptStillParts() const { return mStillParts->wasCopied(); }

void Window::postLiveToGuiThread(std::function<void()> function) {
  postToGuiThread(RedrawRequest::LiveFunction{std::move(function)});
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
