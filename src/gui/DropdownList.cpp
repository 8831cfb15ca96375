/*
 * Adds to List a single highlighted row, moved by pointer or arrow keys, and the ways a popup
 * closes. With an opener, closing is handed to it, so that it can update its text, report and
 * release the grab; without one, an outside press makes the list hide itself and drop its own
 * grab. The highlight, kept in mCurrentIndex with -1 for none, is separate from the selection and
 * becomes it when Return is pressed. The list is drawn as an overlay in window coordinates.
 */
#include "gui/DropdownList.h"

#include <algorithm>

#include "gui/DropdownOpener.h"
#include "gui/Font.h"
#include "gui/KeyEvent.h"
#include "gui/ListItem.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/Scrollbar.h"
#include "gui/TreeItem.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedMatrix.h"

namespace Gui {

namespace {

constexpr int kFrame = 2;

void setHighlight(TreeItem* item, bool highlighted) {
  // The cast yields null for a null item or another item type, so callers may pass the result of a
  // lookup that found no row.
  if (auto* entry = dynamic_cast<ListItem*>(item)) entry->setHighlighted(highlighted);
}

bool showsOnScreen(const Object* object) {
  // One hidden ancestor is enough to hide the object, whatever its own flag says.
  for (; object; object = object->getParent()) {
    if (!object->isVisible()) return false;
  }
  return true;
}

}  // namespace

DropdownList::DropdownList(Object* parent, Control* ownerControl, DropdownOpener* opener, int layer)
    : List(parent, layer),
      mDropdown(opener),
      mOwnerControl(ownerControl),
      mFrameImage(getWindow()->getDropdownListImage()) {
  mName = "Dropdown List";
  setDragEnabled(false);
}

DropdownList::DropdownList(Object* parent, Control* ownerControl, int layer)
    : List(parent, layer),
      mDropdown(nullptr),
      mOwnerControl(ownerControl),
      mFrameImage(getWindow()->getDropdownListImage()) {
  mName = "Dropdown List";
  setDragEnabled(false);
  // A list without an opener is taken off the window's overlays, unlike one that pops up from a
  // control.
  getWindow()->removeOverlay(this);
}

DropdownList::~DropdownList() = default;

void DropdownList::addListItem(TreeItem* item) {
  // Entries are chosen, never renamed.
  item->setEditable(false);
  List::addListItem(item);
}

void DropdownList::clear() {
  List::clear();
  // The old index would refer to a row that is gone.
  mCurrentIndex = -1;
}

void DropdownList::setSize(int width, int height) {
  Object::setSize(width, height);
  Scrollbar* scrollbar = getVerticalScrollbar();
  if (!scrollbar) return;
  scrollbar->setPosition(width - scrollbar->getWidth() - kFrame, kFrame, false);
  // Scroll bar and page both leave out the frame: a list 124 high gets 120 for each.
  scrollbar->resize(scrollbar->getWidth(), height - 2 * kFrame);
  scrollbar->setPageSize(height - 2 * kFrame);
  scrollbar->setValue(scrollbar->getValue(), true);
  updateScrollbar();
}

int DropdownList::getWidestEntryWidth() const {
  const Font* font = getFont();
  if (!font) return 0;
  int widest = 0;
  const int count = getItemCount();
  for (int row = 0; row < count; ++row) {
    const TreeItem* item = getItem(row);
    // Nested entries count their indentation: depth 1, indent 10 and a text of 60 make 70.
    if (item) widest = std::max(widest, item->getDepth() * item->getIndent() + font->getTextWidth(item->getText()));
  }
  return widest;
}

int DropdownList::getListWidth() const {
  const Scrollbar* scrollbar = getVerticalScrollbar();
  const int scrollbarWidth = scrollbar ? scrollbar->getWidth() : 0;
  // Room for the text's shadow and a gap before the scroll bar.
  constexpr int kTextEnd = 8;
  // A widest entry of 90 with a scroll bar of 16 gives 90 + 8 + 16 + 4 = 118.
  return getWidestEntryWidth() + kTextEnd + scrollbarWidth + 2 * kFrame;
}

void DropdownList::revealSelection() {
  // Starting from the top makes the final offset independent of earlier scrolling.
  if (Scrollbar* scrollbar = getVerticalScrollbar()) scrollbar->setValue(0, false);
  if (TreeItem* selected = getItem(getSelectedRow())) ensureItemVisible(selected);
}

void DropdownList::moveHighlight(int index) {
  // The old row is unmarked while mCurrentIndex still names it; reversing the order would leave
  // two rows highlighted.
  setHighlight(getItem(mCurrentIndex), false);
  mCurrentIndex = index;
  TreeItem* item = getItem(index);
  setHighlight(item, true);
  if (item) ensureItemVisible(item);
  update();
}

void DropdownList::mouseMoveEvent(MouseEvent& event) {
  TreeItem* before = getHoveredItem();
  List::mouseMoveEvent(event);
  TreeItem* hovered = getHoveredItem();
  // Only a change of hovered entry moves the highlight, so a pointer moving within one entry does
  // not undo a choice made with the arrow keys.
  if (!mDropdown || hovered == before) return;
  setHighlight(getItem(mCurrentIndex), false);
  // Stays -1 when the pointer has left the entries, so Return then does nothing.
  mCurrentIndex = -1;
  const int row = rowOf(hovered);
  if (row >= 0) {
    mCurrentIndex = row;
    setHighlight(hovered, true);
  }
  update();
}

void DropdownList::mousePressEvent(MouseEvent& event) {
  List::mousePressEvent(event);
  // Presses inside are left to List; one outside, which arrives here through the grab, closes the
  // list.
  if (!isVisible() || isOnObject(this, event.getX(), event.getY())) return;
  event.addParticipant(this);
  closeFromOutside();
}

void DropdownList::closeFromOutside() {
  if (mDropdown) {
    // The opener hides the list and releases the grab itself, so nothing more is done here.
    mDropdown->closePopup(true);
    return;
  }
  setVisible(false);
  getWindow()->removeGrab(this);
  update();
}

void DropdownList::keyPressEvent(KeyEvent& event) {
  const KeyRecord key = event.getKey();
  if (!isVisible() || !key.special) return;
  const int count = getItemCount();
  switch (key.code) {
    case Key::Return:
      if (mCurrentIndex < 0) break;
      event.addParticipant(this);
      // Not silent, so the selection is signalled to whoever listens, as with a click.
      if (TreeItem* item = getItem(mCurrentIndex)) selectItem(item, false, false);
      if (mDropdown) mDropdown->closePopup(true);
      break;
    case Key::Escape:
      event.addParticipant(this);
      // Closes without a report; the highlighted row was never selected, so the earlier choice
      // stands.
      if (mDropdown) mDropdown->closePopup(false);
      break;
    case Key::Up:
      if (count == 0) break;
      event.addParticipant(this);
      // Wraps around: with 6 entries, Up from row 0 or from no highlight goes to row 5.
      moveHighlight(mCurrentIndex <= 0 ? count - 1 : mCurrentIndex - 1);
      break;
    case Key::Down:
      if (count == 0) break;
      event.addParticipant(this);
      // The reverse wrap: with 6 entries, Down from row 5 or from no highlight goes to row 0.
      moveHighlight(mCurrentIndex < 0 || mCurrentIndex >= count - 1 ? 0 : mCurrentIndex + 1);
      break;
    default:
      break;
  }
}

void DropdownList::drawChildrenEvent() {
  List::drawChildrenEvent();
  if (!mFrameImage || !mFrameImage->isValid()) return;
  // Drawn after the children, so the frame covers the edges of rows and scroll bar; it extends one
  // beyond the list on the left, right and bottom.
  mFrameImage->drawNinePatch(-1, 0, mWidth + 2, mHeight + 1, 0, 0, mFrameImage->getWidth(), mFrameImage->getHeight(),
                             kFrame, kFrame, kFrame, kFrame);
}

void DropdownList::drawOverlayEvent() {
  // The overlay is drawn apart from the parents, so their visibility has to be checked here.
  if (!showsOnScreen(this)) return;
  // Frames start from the window's origin; absolute positions are window
  // positions.
  sefra::scoped_matrix matrix;
  sefra::draw::translate(static_cast<float>(getX(true)), static_cast<float>(getY(true)));
  drawEntireObjectEvent();
}

}  // namespace Gui
