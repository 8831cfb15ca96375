/*
 * Shows the chosen entry in a disabled text field and keeps the entries in a popup list that it
 * owns, places and grabs input for. The list holds the selection; the text field is a copy,
 * refreshed by closePopup or by a silent choice. A selection made by the user or by non-silent
 * code travels from the list's signal to closePopup(true), which updates the text, reports through
 * mSelectionChanged and hides the list if it is open. Drawing spans three events that share
 * mDrawnEnabled.
 */
#include "gui/Dropdown.h"

#include <algorithm>

#include "gui/DropdownList.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/TextField.h"
#include "gui/TreeItem.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

namespace {

constexpr int kMaximumRows = 6;
// Height the list needs beyond its rows: its frame of 2 at top and bottom.
constexpr int kListFrame = 4;
// The list is inset by this much from the box's sides and reaches this far over its edge.
constexpr int kOverlap = 2;
constexpr int kDropdownTextPadding = 10;
constexpr int kArrowSpace = 25;
constexpr int kArrowRight = 8;
constexpr int kBorder = 6;

// The images hold two states each, the arrow's side by side and the box's one above the other, so
// one state is half the image. A missing image counts as 0.
int halfOf(const Png* image, bool width) {
  if (!image) return 0;
  return (width ? image->getWidth() : image->getHeight()) / 2;
}

}  // namespace

Dropdown::Dropdown(Object* parent, int layer)
    : Control(parent, layer),
      mImage(getWindow()->getDropdownImage()),
      mArrowImage(getWindow()->getDropdownArrowImage()),
      mTextField(new TextField(this)),
      mArrowLabel(new Label(this)),
      mPopup(new DropdownList(this, this, this, 1000)),
      mMaximumRows(kMaximumRows) {
  mName = "Dropdown";
  mTextField->setEnabled(false);
  mTextField->setFrameVisible(false);
  mTextField->setPadding(kDropdownTextPadding);
  mArrowLabel->setBackgroundImage(mArrowImage, LabelBase::Unscaled);
  showArrow(false);
  mArrowLabel->adjustSize();
  mPopup->setVisible(false);
  // The list's own signal drives the closing, so a click on an entry and a non-silent choose() end
  // the same way.
  mPopup->mSelectionChanged.connect([this](const std::vector<TreeItem*>&) { closePopup(true); });
}

Dropdown::~Dropdown() {
  // The window must drop the grab before the list it refers to is deleted.
  getWindow()->removeGrab(mPopup);
  delete mPopup;
  delete mArrowLabel;
  delete mTextField;
}

void Dropdown::showArrow(bool open) {
  const int width = halfOf(mArrowImage, true);
  const int height = mArrowImage ? mArrowImage->getHeight() : 0;
  mArrowLabel->setBackgroundImageRect(Xy<int>(open ? width : 0, 0), Xy<int>(width, height));
}

void Dropdown::addItem(const std::string& text) { mPopup->addItem(text); }

void Dropdown::addItem(const std::string& text, int value) { mPopup->addItem(text, value); }

int Dropdown::getCount() const { return mPopup->getItemCount(); }

int Dropdown::getCurrentIndex() const { return mPopup->getSelectedRow(); }

int Dropdown::getCurrentValue() const { return mPopup->getSelectedValue(); }

std::string Dropdown::getText() const { return mTextField->getText(); }

bool Dropdown::isOpen() const { return mPopup->isVisible(); }

void Dropdown::choose(int row, bool silent) {
  TreeItem* item = mPopup->getItem(row);
  TreeItem* previous = mPopup->getLastSelectedItem();
  // A row that does not exist and the entry already selected are both ignored, so choosing the
  // same entry again reports nothing.
  if (!item || item == previous) return;
  if (previous) previous->setSelected(false);
  item->setSelected(true);
  mPopup->selectItem(item, false, silent);
  // A silent selection is not meant to reach closePopup, which otherwise copies the text, so it is
  // copied here.
  if (silent) mTextField->setText(item->getText());
}

void Dropdown::setCurrentIndex(int index, bool silent) { choose(index, silent); }

int Dropdown::setCurrentValue(int value, bool silent) {
  const int count = getCount();
  for (int row = 0; row < count; ++row) {
    TreeItem* item = mPopup->getItem(row);
    // The loop goes on after a match: for values 5, 7, 7 and a search for 7 it chooses row 1, then
    // row 2, which stays selected.
    if (item && item->getValue() == value) choose(row, silent);
  }
  return count;
}

void Dropdown::clearSelection() {
  TreeItem* selected = mPopup->getLastSelectedItem();
  if (!selected) return;
  mPopup->deselectItem(selected);
  mTextField->setText(std::string());
}

void Dropdown::clear() {
  if (isOpen()) closePopup(false);
  // Emptied after closing, because closePopup writes the selected entry's text back into the
  // field.
  mTextField->setText(std::string());
  mPopup->clear();
}

int Dropdown::getDefaultHeight() const { return halfOf(mImage, false); }

void Dropdown::adjustSize() {
  if (mImage) resize(mImage->getWidth(), halfOf(mImage, false));
}

int Dropdown::getFittingWidth() const {
  // A longest entry of 80 gives 80 + 20 + 25 = 125.
  return mPopup->getWidestEntryWidth() + 2 * kDropdownTextPadding + kArrowSpace;
}

// Below when the list fits there, else above; when it fits on neither side
// it takes the rows the larger side has room for.
void Dropdown::layoutPopup() {
  const int rowHeight = mPopup->getRootItem()->getHeight();
  // The upper bound is raised to at least 1 because std::clamp needs it no lower than the lower
  // bound; an empty list is still laid out one row high.
  int rows = std::clamp(getCount(), 1, std::max(mMaximumRows, 1));
  const int windowHeight = getWindow()->getClientHeight();
  const int roomBelow = windowHeight - (getY(true) + mHeight - kOverlap) - 1;
  const int roomAbove = getY(true) + kOverlap;
  // Take a window 600 high, a box 24 high at y = 500 and six rows of 20: the list needs 124, with
  // 77 below and 502 above, so it goes above, at 2 - 124 = -122 relative to the box.
  const bool below = rowHeight * rows + kListFrame <= roomBelow || roomBelow >= roomAbove;
  const int room = below ? roomBelow : roomAbove;
  // Only whole rows are kept, and at least one: with a room of 57 and rows of 20, (57 - 4) / 20
  // gives 2 rows and a list 44 high. The height check also avoids a division by zero.
  if (rowHeight > 0 && rowHeight * rows + kListFrame > room) rows = std::max(1, (room - kListFrame) / rowHeight);
  const int listHeight = rowHeight * rows + kListFrame;
  mPopup->setPosition(kOverlap, below ? mHeight - kOverlap : kOverlap - listHeight, false);
  // Entries are never cut: the list grows to its longest one, up to the
  // window's right edge.
  const int roomRight = getWindow()->getClientWidth() - (getX(true) + kOverlap);
  // The box's width less both insets is the minimum, even past the window's edge. A box 120 wide
  // with a list wanting 200 and 150 of room gives 150.
  const int listWidth = std::max(mWidth - 2 * kOverlap, std::min(mPopup->getListWidth(), roomRight));
  mPopup->resize(listWidth, listHeight);
}

void Dropdown::openPopup() {
  showArrow(true);
  if (isOpen()) return;
  // Placed anew at each opening, since entries, row limit or window size may have changed while it
  // was closed.
  layoutPopup();
  mPopup->setVisible(true);
  // Every opening shows the same rows for the same selection, whatever was
  // scrolled to before.
  mPopup->revealSelection();
  // With the grab, the list also gets presses outside itself and can close on them.
  getWindow()->pushGrab(mPopup, kGrabAll);
  update();
}

void Dropdown::closePopup(bool notify) {
  showArrow(false);
  // The text is refreshed before the signal, so slots get the new text. This and the report also
  // run with the list closed, which is how a non-silent setCurrentIndex takes effect.
  if (TreeItem* selected = mPopup->getLastSelectedItem()) mTextField->setText(selected->getText());
  if (notify) mSelectionChanged(*this, mPopup->getSelectedRow(), getText());
  if (!isOpen()) return;
  mPopup->setVisible(false);
  getWindow()->removeGrab(mPopup);
  update();
}

void Dropdown::setVisible(bool visible) {
  // Closing first releases the grab, which a hidden list would otherwise keep; nothing is
  // reported.
  if (!visible && isOpen()) closePopup(false);
  Control::setVisible(visible);
}

void Dropdown::setPosition(int x, int y, bool absolute) {
  Control::setPosition(x, y, absolute);
  // The side and the row count depend on where the box lies, so an open list is laid out again.
  if (mPopup && isOpen()) layoutPopup();
}

void Dropdown::setSize(int width, int height) {
  Control::setSize(width, height);
  mTextField->setPosition(0, 0, false);
  mTextField->resize(width - kArrowSpace, height);
  mArrowLabel->setPosition(width - mArrowLabel->getWidth() - kArrowRight, (height - mArrowLabel->getHeight()) / 2,
                           false);
}

void Dropdown::mousePressEvent(MouseEvent& event) {
  // Read before the base class handles the event, since that can already close the list.
  const bool wasOpen = isOpen();
  Control::mousePressEvent(event);
  if (!mEnabled) return;
  const int x = event.getX();
  const int y = event.getY();
  const bool open = isOpen();
  bool inside = false;
  if (open) {
    const int left = mPopup->getX(true);
    const int top = mPopup->getY(true);
    inside = x >= left && x <= left + mWidth && y >= top && y <= top + mPopup->getHeight();
  } else {
    const int left = getX(true);
    const int top = getY(true);
    // The closed box leaves out 2 at top and bottom: at y = 100 with height 24 it takes presses
    // from 102 to 122.
    inside = x >= left && x <= left + mWidth && y >= top + kOverlap && y <= top + mHeight - kOverlap;
  }
  if (inside) {
    event.accept();
    event.addParticipant(this);
    // A press that closed the open list is not also the press that opens it.
    if (!open && !wasOpen) openPopup();
  } else if (open) {
    event.accept();
    event.addParticipant(this);
    closePopup(true);
  }
}

void Dropdown::drawBackgroundEvent() {
  Control::drawBackgroundEvent();
  // The state is fixed for the frame here, so that saving the attributes now and restoring them in
  // drawChildrenEvent stay paired even if mEnabled changes in between.
  mDrawnEnabled = mEnabled;
  if (mDrawnEnabled) return;
  sefra::draw::saveAttributes(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  sefra::draw::enableAlphaBlending();
  sefra::draw::color(1.0f, 1.0f, 1.0f, 0.5f);
}

void Dropdown::drawEvent() {
  if (!mImage || !mImage->isValid()) return;
  const int half = halfOf(mImage, false);
  // The upper half of the image shows the closed box, the lower half the open one.
  mImage->drawNinePatch(0, 0, mWidth, mHeight, 0, isOpen() ? half : 0, mImage->getWidth(), half, kBorder, kBorder,
                        kBorder, kBorder);
}

float Dropdown::getDrawingOpacity() const {
  const float opacity = Control::getDrawingOpacity();
  return mDrawnEnabled ? opacity : opacity * 0.5f;
}

void Dropdown::drawChildrenEvent() {
  Control::drawChildrenEvent();
  // Restored only after the children, so that they are drawn under the blending set for the
  // disabled state.
  if (!mDrawnEnabled) sefra::draw::restoreAttributes();
}

}  // namespace Gui
