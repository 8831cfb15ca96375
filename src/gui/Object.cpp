/*
 * Keeps the tree of GUI objects and passes positions, input and drawing through it. Positions are
 * stored in absolute coordinates, so moving an object shifts its whole subtree, while drawing
 * translates by relative ones. The child list does not own its objects and its order decides both
 * ways: drawing runs from front to back of the list, and events run in reverse, so the child drawn
 * last is asked first. Clip rectangles pushed for an object must be popped after its children,
 * also when drawing throws.
 */
#include "gui/Object.h"

#include <stdexcept>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "gui/Application.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/WindowSurface.h"
#include "sefra/Draw.h"
#include "sefra/ScopedMatrix.h"

namespace Gui {

namespace {

// A maximum of -1 means no upper limit, here and in clampSize.
bool sizeFits(int value, int minimum, int maximum) {
  return value >= minimum && (maximum == -1 || value <= maximum);
}

int clampSize(int value, int minimum, int maximum) {
  value = std::max(value, minimum);
  if (maximum != -1 && maximum < value) value = maximum;
  return value;
}

}  // namespace

Object::Object(Object* parent, int layer)
    : mApplication(parent->mApplication),
      mWindow(parent->mWindow),
      mSurface(parent->mSurface),
      mGpu(parent->mGpu),
      mParent(parent),
      mLayer(layer) {
  // addChild reads mLayer to find the place in the list, so this has to follow the initialisers.
  parent->addChild(this);
}

Object::Object(Application* application)
    : mApplication(application), mGpu(application ? application->getGpu() : nullptr) {}

Object::~Object() {
  if (mParent) {
    // removeChild throws if this object is not listed, and an exception leaving a destructor would
    // end the program.
    try {
      mParent->removeChild(this);
    } catch (const ErrorValue&) {
      // Already detached: nothing to undo.
    }
  }
  // Children outliving their parent must not point at a destroyed object.
  for (Object* child : mChildren) child->mParent = nullptr;
}

// Keeps layer -1 first, then the other layers from high to low, with equal layers in order of
// insertion. Adding layer 3 to -1, 5, 0 gives -1, 5, 3, 0, so 0 is drawn last and gets events
// first. The child's mParent is left to the caller.
void Object::addChild(Object* child) {
  if (child == this) throw ErrorValue("Child of object cannot be the object itself.");
  auto position = mChildren.begin();
  for (; position != mChildren.end(); ++position) {
    const int siblingLayer = (*position)->mLayer;
    if (siblingLayer != -1 && (child->mLayer > siblingLayer || child->mLayer == -1)) break;
  }
  mChildren.insert(position, child);
}

void Object::removeChild(Object* child) {
  for (auto position = mChildren.begin(); position != mChildren.end(); ++position) {
    if (*position == child) {
      mChildren.erase(position);
      return;
    }
  }
  throw ErrorValue("Provided object is not a child of this object and cannot be removed.");
}

int Object::getX(bool absolute) const {
  if (absolute || !mParent) return mX;
  return mX - mParent->getX(true);
}

int Object::getY(bool absolute) const {
  if (absolute || !mParent) return mY;
  return mY - mParent->getY(true);
}

// A relative position is turned into an absolute one first: x 10 in a parent at 100 is stored as
// 110. If the object was at 105, its descendants then move by 5.
void Object::setPosition(int x, int y, bool absolute) {
  const int oldX = mX;
  const int oldY = mY;
  if (!absolute && mParent) {
    mX = x + mParent->getX(true);
    mY = y + mParent->getY(true);
  } else {
    mX = x;
    mY = y;
  }
  shiftDescendants(mX - oldX, mY - oldY);
  mMoved(*this, mX, mY);
}

// Each object reports its move after its own descendants have moved, so listeners find that
// subtree already in place.
void Object::shiftDescendants(int dx, int dy) {
  for (Object* child : mChildren) {
    child->mX += dx;
    child->mY += dy;
    for (Object* grandChild : child->mChildren) grandChild->moveBy(dx, dy);
    child->mMoved(*child, child->mX, child->mY);
  }
}

void Object::moveBy(int dx, int dy) {
  mX += dx;
  mY += dy;
  for (Object* child : mChildren) child->moveBy(dx, dy);
  mMoved(*this, mX, mY);
}

// Brings the size into range, whereas setSize ignores a dimension out of range. With limits 20 and
// 100, a width of 150 becomes 100 here but leaves the old width in setSize.
void Object::resize(int width, int height) {
  setSize(clampSize(width, mMinimumWidth, mMaximumWidth), clampSize(height, mMinimumHeight, mMaximumHeight));
}

void Object::setSize(int width, int height) {
  if (sizeFits(width, mMinimumWidth, mMaximumWidth)) mWidth = width;
  if (sizeFits(height, mMinimumHeight, mMaximumHeight)) mHeight = height;
  // Sent on each call, even if neither dimension changed.
  mResized(*this, mWidth, mHeight);
}

// The present size is not adjusted; new limits take effect at the next resize or setSize.
void Object::setMinimumSize(int width, int height) {
  mMinimumWidth = width;
  mMinimumHeight = height;
}

void Object::setMaximumSize(int width, int height) {
  mMaximumWidth = width;
  mMaximumHeight = height;
}

// The absolute position is kept, so the position relative to the parent changes with the new
// parent.
void Object::setParent(Object* newParent) {
  if (newParent == this) throw ErrorValue("Cannot reparent object to itself.");
  if (mParent) mParent->removeChild(this);
  if (newParent) newParent->addChild(this);
  mParent = newParent;
}

// An object is not its own ancestor, and null has none.
bool Object::isAncestorOf(const Object* other) const {
  if (!other) return false;
  for (const Object* ancestor = other->mParent; ancestor; ancestor = ancestor->mParent) {
    if (ancestor == this) return true;
  }
  return false;
}

void Object::setLayer(int layer) {
  mLayer = layer;
  if (!mParent) return;
  // Taking the object out and adding it again re-sorts it; it lands behind siblings of the same
  // layer and so is drawn over them.
  mParent->removeChild(this);
  mParent->addChild(this);
}

// Asks the children from the topmost down and stops once one accepts the event. Hidden children
// are skipped with their whole subtree. The handler is called through a member pointer, which
// still reaches a subclass's override.
template <typename EventType>
void Object::forwardToChildren(EventType& event, void (Object::*handler)(EventType&)) {
  for (auto position = mChildren.rbegin(); position != mChildren.rend(); ++position) {
    if (event.isAccepted()) return;
    Object* child = *position;
    if (!child->mVisible) continue;
    (child->*handler)(event);
  }
}

// The template's body is in this source file, so other files can link only against the
// instantiations made here.
template void Object::forwardToChildren<MouseEvent>(MouseEvent&, void (Object::*)(MouseEvent&));
template void Object::forwardToChildren<KeyEvent>(KeyEvent&, void (Object::*)(KeyEvent&));

void Object::mouseMoveEvent(MouseEvent& event) { forwardToChildren(event, &Object::mouseMoveEvent); }
void Object::mousePressEvent(MouseEvent& event) { forwardToChildren(event, &Object::mousePressEvent); }
void Object::mouseDoubleClickEvent(MouseEvent& event) {
  forwardToChildren(event, &Object::mouseDoubleClickEvent);
}
void Object::mouseReleaseEvent(MouseEvent& event) { forwardToChildren(event, &Object::mouseReleaseEvent); }
void Object::mouseWheelEvent(MouseEvent& event) { forwardToChildren(event, &Object::mouseWheelEvent); }
void Object::keyPressEvent(KeyEvent& event) { forwardToChildren(event, &Object::keyPressEvent); }
void Object::keyReleaseEvent(KeyEvent& event) { forwardToChildren(event, &Object::keyReleaseEvent); }

void Object::update() {
  if (!mSurface) throw ErrorValue("Logic error. Window must never be null.");
  mSurface->requestUpdate();
}

void Object::drawEntireObjectEvent() {
  // An object without area is skipped together with its children, even if they have a size of
  // their own.
  if (mDrawingSuppressed || !mVisible || mWidth <= 0 || mHeight <= 0) return;
  try {
    drawOwnLayers();
  } catch (const ErrorValue& error) {
    // The error stops here, so that one failing object does not keep its siblings from being
    // drawn.
    logError("[GUI] Error in %s::drawEntireObjectEvent '%s'.", mName.c_str(), error.message.c_str());
  }
}

// The background and the object's own drawing may fail; the children are
// drawn in any case (which also pops the clip rectangle the background
// pushed), then the first failure is passed on.
void Object::drawOwnLayers() {
  sefra::draw::color(1.0f, 1.0f, 1.0f, mParent ? mParent->getDrawingOpacity() : 1.0f);
  try {
    drawBackgroundEvent();
    drawEvent();
  } catch (const ErrorValue&) {
    drawChildrenEvent();
    throw;
  }
  drawChildrenEvent();
}

// The clip pushed here is popped in drawChildrenEvent, so an override of either has to keep the
// pair matched.
void Object::drawBackgroundEvent() {
  if (!mClipping) return;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  getWindowRect(x, y, width, height);
  mSurface->pushClipRect(x, y, width, height);
}

void Object::drawChildrenEvent() {
  try {
    drawChildren(mChildren.begin(), mChildren.end());
  } catch (...) {
    if (mClipping) mSurface->popClipRect();
    throw;
  }
  if (mClipping) mSurface->popClipRect();
}

void Object::drawChildren(std::list<Object*>::const_iterator first, std::list<Object*>::const_iterator last) {
  for (; first != last; ++first) drawChild(*first);
}

// The matrix already stands at this object's origin, so the child's relative position is enough;
// the scoped matrix undoes the shift before the next sibling.
void Object::drawChild(Object* child) {
  if (!shouldDrawChild(child) || (mSurface && mSurface->leavesOutOfPicture(child))) return;
  sefra::scoped_matrix matrix;
  sefra::draw::translate(static_cast<float>(child->getX(false)), static_cast<float>(child->getY(false)));
  child->drawEntireObjectEvent();
}

// Draws one descendant without its ancestors' own content or their other children. It climbs to
// the direct child on the path, moves into it and repeats the step from there. An object outside
// this subtree is ignored.
void Object::drawDescendant(Object* descendant) {
  Object* child = descendant;
  while (child->mParent && child->mParent != this) child = child->mParent;
  if (child->mParent != this || !shouldDrawChild(child)) return;
  if (child == descendant) {
    drawChild(child);
    return;
  }
  if (child->mDrawingSuppressed || !child->mVisible || child->mWidth <= 0 || child->mHeight <= 0) return;
  sefra::scoped_matrix matrix;
  sefra::draw::translate(static_cast<float>(child->getX(false)), static_cast<float>(child->getY(false)));
  if (!child->mClipping) {
    child->drawDescendant(descendant);
    return;
  }
  // The ancestor's background step is bypassed on this path, so its clip is set here to cut the
  // descendant as in a full draw.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  child->getWindowRect(x, y, width, height);
  mSurface->pushClipRect(x, y, width, height);
  try {
    child->drawDescendant(descendant);
  } catch (...) {
    mSurface->popClipRect();
    throw;
  }
  mSurface->popClipRect();
}

// Window rectangles count y from the bottom, object positions from the top. In a client area 600
// high, a root at y 50 with height 100 gets 600 - 100 - 50 = 450; its child at relative y 10 with
// height 20 gets 450 + 100 - 20 - 10 = 520.
int Object::getWindowRect(int& x, int& y, int& width, int& height) const {
  if (mParent) {
    mParent->getWindowRect(x, y, width, height);
    const int parentHeight = height;
    x += getX(false);
    y = y + parentHeight - mHeight - getY(false);
  } else {
    x = mX;
    y = mSurface->getClientHeight() - mHeight - mY;
  }
  width = mWidth;
  height = mHeight;
  return mHeight;
}

EventTarget::Area Object::getTargetArea() const { return {getX(true), getY(true), mWidth, mHeight}; }

bool Object::shouldDrawChild(Object*) const { return true; }

// drawOwnLayers asks the parent for this value, so an override affects the object's children and
// not its own drawing.
float Object::getDrawingOpacity() const { return mParent ? mParent->getDrawingOpacity() : 1.0f; }

}  // namespace Gui
