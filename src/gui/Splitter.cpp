/*
 * Turns mouse input into requested positions for a divider bar. A press on the bar takes the
 * window's mouse grab and stores how far from the leading edge it landed; later moves subtract
 * that offset and emit the wanted edge through mDragged, until the release gives the grab back.
 * The code here never moves the bar, so it follows the pointer only if a slot moves it.
 */
#include "gui/Splitter.h"

#include "gui/MouseEvent.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedMatrix.h"

namespace Gui {

namespace {

constexpr int kArrowCursor = 0;
constexpr int kWestEastCursor = 3;
constexpr int kNorthSouthCursor = 4;

}  // namespace

Splitter::Splitter(Object* parent, int orientation) : Control(parent, -1), mOrientation(orientation), mImage(this) {
  mName = "Splitter";
  const int imageWidth = mImage.isValid() ? mImage.getWidth() : 0;
  const int imageHeight = mImage.isValid() ? mImage.getHeight() : 0;
  // The vertical bar uses the same image turned on its side, so width and height are swapped.
  if (orientation == 1) {
    resize(imageHeight, imageWidth);
  } else {
    resize(imageWidth, imageHeight);
  }
}

// A splitter deleted in the middle of a drag must not leave its grab behind.
Splitter::~Splitter() {
  if (mDragging) mWindow->removeGrab(this);
}

int Splitter::getCursorShape() const { return mOrientation == 1 ? kWestEastCursor : kNorthSouthCursor; }

int Splitter::alongAxis(const MouseEvent& event) const { return mOrientation == 1 ? event.getX() : event.getY(); }

void Splitter::mouseMoveEvent(MouseEvent& event) {
  Control::mouseMoveEvent(event);
  const int shape = getCursorShape();
  if (mDragging || isOnObject(this, event.getX(), event.getY())) {
    if (mWindow->getCursorShape() != shape) {
      mWindow->setCursorShape(shape);
      event.addParticipant(this);
    }
  } else if (mWindow->getCursorShape() == shape && !event.hasParticipants()) {
    // Any participant recorded for the event keeps the cursor from being reset.
    mWindow->setCursorShape(kArrowCursor);
  }
  if (mDragging) mDragged(*this, alongAxis(event) - mGrabOffset);
}

// The press is neither accepted nor recorded: objects below still see it.
void Splitter::mousePressEvent(MouseEvent& event) {
  Control::mousePressEvent(event);
  if (!isOnObject(this, event.getX(), event.getY())) return;
  mDragging = true;
  mWindow->pushGrab(this, kGrabMouse);
  const int edge = mOrientation == 1 ? getX(true) : getY(true);
  // Pressed at 205 with the edge at 200, the offset is 5, so a move to 230 reports 225.
  mGrabOffset = alongAxis(event) - edge;
  mDragged(*this, edge);
}

void Splitter::mouseReleaseEvent(MouseEvent& event) {
  Control::mouseReleaseEvent(event);
  mDragging = false;
  mWindow->removeGrab(this);
}

void Splitter::drawEvent() {
  if (!mImage.isValid()) return;
  sefra::scoped_matrix matrix;
  int length = mWidth;
  if (mOrientation == 1) {
    length = mHeight;
    // The quarter turn would put the image left of the origin; this shift brings it back.
    sefra::draw::translate(static_cast<float>(mImage.getHeight()), 0.0f);
    sefra::draw::rotate(90.0f);
  }
  mImage.drawAt((length - mImage.getWidth()) / 2, 0);
}

}  // namespace Gui
