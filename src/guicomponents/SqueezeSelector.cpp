/*
 * Draws a toolbar button from image strips and opens a list of desqueeze factors from its arrow.
 * Pointer moves set the hover flags, which the release handler and drawing then use. A choice in
 * the list passes through listChosen to setSqueezeIndex, which swaps the images, marks the list
 * entry and emits factorSelected. The open list holds a window grab that must be removed when it
 * closes or is destroyed.
 */
#include "guicomponents/SqueezeSelector.h"

#include <algorithm>
#include <string>

#include "gui/DropdownList.h"
#include "gui/KovaResource.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/TreeItem.h"
#include "gui/Window.h"
#include "guicomponents/BuiltInImage.h"

namespace GuiComponents {

namespace {

// The text is also the key by which listChosen finds an entry, so no two entries may share one.
struct Entry {
  const char* text;
  double factor;
  // A pointer to member, so the table can be constant while builtInImage looks the image up for a
  // given control.
  Gui::Png* Gui::KovaResource::*icon;
};

// Indices 1 and 2 are the two factors of the first cameras; the list shows
// the entries sorted by factor.
const Entry kEntries[SqueezeSelector::kEntryCount] = {
    {"Desqueeze off", 1.0, &Gui::KovaResource::mButtonToolbarDesqueezeOffLMR},
    {"Desqueeze 1.3", 1.3, &Gui::KovaResource::mButtonToolbarDesqueeze13LMR},
    {"Desqueeze 2.0", 2.0, &Gui::KovaResource::mButtonToolbarDesqueeze20LMR},
    {"Desqueeze 1.25", 1.25, &Gui::KovaResource::mButtonToolbarDeSqueeze125LMR},
    {"Desqueeze 1.33", 1.33, &Gui::KovaResource::mButtonToolbarDeSqueeze133LMR},
    {"Desqueeze 1.5", 1.5, &Gui::KovaResource::mButtonToolbarDeSqueeze15LMR},
    {"Desqueeze 1.65", 1.65, &Gui::KovaResource::mButtonToolbarDeSqueeze165LMR},
    {"Desqueeze 1.8", 1.8, &Gui::KovaResource::mButtonToolbarDeSqueeze18LMR},
};
// Holds indices into kEntries, so the second row shows entry 3, factor 1.25. Each index must
// appear once; one left out could not be chosen from the list.
const int kListOrder[SqueezeSelector::kEntryCount] = {0, 3, 1, 4, 5, 6, 7, 2};
constexpr int kListWidth = 110;
constexpr int kMaximumRows = 6;

bool isInside(int x, int y, int left, int top, int width, int height) {
  return x >= left && x <= left + width && y >= top && y <= top + height;
}

}  // namespace

SqueezeSelector::SqueezeSelector(Gui::Object* parent)
    : Gui::Control(parent, -1), mList(new Gui::DropdownList(getWindow(), this, 1000)) {
  mName = "SqueezeSelector";
  mList->setVisible(false);
  mList->mSelectionChanged.connect([this](const std::vector<Gui::TreeItem*>&) { listChosen(); });
  mButtonImage = builtInImage(*this, &Gui::KovaResource::mButtonToolbarDesqueezeLMR);
  mIconImage = builtInImage(*this, kEntries[0].icon);
  for (int index : kListOrder) mList->addItem(kEntries[index].text, index);
  mArrowImage = builtInImage(*this, &Gui::KovaResource::mButtonCsDropdown);
  // Needs the button and arrow images, from which the size is computed.
  adjustSize();
}

SqueezeSelector::~SqueezeSelector() {
  // The grab goes before the list, so the window is not left holding a deleted object.
  getWindow()->removeGrab(mList);
  delete mList;
}

double SqueezeSelector::factorOf(int index) {
  return index >= 0 && index < kEntryCount ? kEntries[index].factor : 1.0;
}

const char* SqueezeSelector::textOf(int index) {
  return index >= 0 && index < kEntryCount ? kEntries[index].text : "";
}

bool SqueezeSelector::isListOpen() const { return mList->isVisible(); }

// The strip holds mFrameCount frames side by side: an image 128 wide has frames of 32. Without an
// image the width is 0.
int SqueezeSelector::frameWidth() const { return mButtonImage ? mButtonImage->getWidth() / mFrameCount : 0; }

int SqueezeSelector::arrowWidth() const { return mArrowImage ? mArrowImage->getWidth() / mFrameCount : 0; }

void SqueezeSelector::adjustSize() { resize(frameWidth() + arrowWidth(), mArrowImage ? mArrowImage->getHeight() : 0); }

void SqueezeSelector::setSqueezeIndex(int index) {
  mSqueezeIndex = index;
  // Such an index clears only the icon; the button image and the list's selection stay as they
  // were.
  if (index < 0 || index >= kEntryCount) {
    mIconImage = nullptr;
    update();
    return;
  }
  mButtonImage = builtInImage(
      *this, index == 0 ? &Gui::KovaResource::mButtonToolbarDesqueezeLMR : &Gui::KovaResource::mButtonToolbarDesqueezeBlueLMR);
  mIconImage = builtInImage(*this, kEntries[index].icon);
  mList->selectByText(kEntries[index].text, false, true);
  // Emitted on each call with a valid index, even if it is the one already set.
  factorSelected(kEntries[index].factor);
  update();
}

// Serves both a selection in the list and a press outside it. In the second case the entry still
// selected is applied again before the list closes.
void SqueezeSelector::listChosen() {
  if (Gui::TreeItem* selected = mList->getLastSelectedItem()) {
    int index = 0;
    for (int i = 0; i < kEntryCount; ++i) {
      // Compared by text because the rows are sorted by factor and do not match entry indices.
      // Without a match, index 0 turns desqueeze off.
      if (selected->getText() == kEntries[i].text) index = i;
    }
    setSqueezeIndex(index);
  }
  if (!mList->isVisible()) return;
  mList->setVisible(false);
  getWindow()->removeGrab(mList);
  update();
}

void SqueezeSelector::openList() {
  // Eight entries are cut to six visible rows; with rows 18 high the list becomes 6 * 18 + 4 = 112
  // high. An empty list still gets one row.
  const int rows = std::clamp(mList->getItemCount(), 1, kMaximumRows);
  mList->resize(kListWidth, mList->getRootItem()->getHeight() * rows + 4);
  mList->setPosition(getX(true), getY(true) + mHeight, true);
  mList->setVisible(true);
  getWindow()->pushGrab(mList, Gui::kGrabAll);
}

void SqueezeSelector::mouseMoveEvent(Gui::MouseEvent& event) {
  Gui::Control::mouseMoveEvent(event);
  const int x = event.getX();
  const int left = getX(true);
  const bool hover = isInside(x, event.getY(), left, getY(true), mWidth, mHeight);
  // With left at 100, a frame 32 wide and an arrow 12 wide, x from 133 to 144 is over the arrow.
  const bool overArrow = hover && x > left + frameWidth() && x <= left + frameWidth() + arrowWidth();
  const bool beyondArrow = hover && x > left + frameWidth() + arrowWidth();
  const bool changed = hover != mHover || overArrow != mOverArrow || beyondArrow != mBeyondArrow;
  mHover = hover;
  mOverArrow = overArrow;
  mBeyondArrow = beyondArrow;
  if (changed) update();
}

void SqueezeSelector::mousePressEvent(Gui::MouseEvent& event) {
  Gui::Control::mousePressEvent(event);
  const bool open = mList->isVisible();
  const int left = open ? mList->getX(true) : getX(true);
  const int top = open ? mList->getY(true) : getY(true);
  const int height = open ? mList->getHeight() : mHeight;
  // While the list is open, the press is tested from the list's position, not the button's, and
  // one outside closes the list.
  if (open && !isInside(event.getX(), event.getY(), left, top, mWidth, height)) listChosen();
  const bool inside = isInside(event.getX(), event.getY(), left, top, mWidth, mHeight);
  if (inside && !mPressed) {
    mPressed = true;
    update();
  } else if (!inside && mPressed) {
    mPressed = false;
    update();
  }
}

void SqueezeSelector::mouseDoubleClickEvent(Gui::MouseEvent& event) {
  Gui::Control::mouseDoubleClickEvent(event);
  // Treats the second press of a quick pair as a press, so mPressed is set and the release after
  // it counts.
  mousePressEvent(event);
}

void SqueezeSelector::mouseReleaseEvent(Gui::MouseEvent& event) {
  Gui::Control::mouseReleaseEvent(event);
  const bool wasPressed = mPressed;
  // The press must have begun inside and the pointer must still be over the control, as last seen
  // by mouseMoveEvent.
  if (mPressed && mHover) {
    if (mOverArrow) {
      openList();
    } else if (mBeyondArrow) {
      clicked(*this);
    }
  }
  mPressed = false;
  if (wasPressed) update();
}

void SqueezeSelector::drawEvent() {
  if (!mButtonImage) return;
  const int fw = frameWidth();
  // Frames run normal, hover, active, active with hover. With frames 32 wide, active and hovered
  // reads from 64 + 32 = 96.
  mButtonImage->drawPartAt(0, 0, (mActive ? 2 * fw : 0) + (mHover ? fw : 0), 0, fw, mButtonImage->getHeight());
  if (mIconImage) {
    // The icon has the same four states but its own frame width; it is drawn directly below the
    // button image.
    const int fi = mIconImage->getWidth() / mFrameCount;
    mIconImage->drawPartAt(0, mButtonImage->getHeight(), (mActive ? 2 * fi : 0) + (mHover ? fi : 0), 0, fi,
                           mIconImage->getHeight());
  }
  // The arrow appears only on hover, though its width is part of the control's size at all times.
  if (mHover && mArrowImage) mArrowImage->drawPartAt(fw, 0, 0, 0, arrowWidth(), mArrowImage->getHeight());
}

}  // namespace GuiComponents
