/*
 * Keeps a scrollable tree of rows and turns mouse, wheel and key events into selection, editing
 * and dragging. Positions are content coordinates: a local y plus the vertical scrollbar's value,
 * which rowAt resolves starting from the cached mTopItem. Threads that add rows raise
 * mLayoutGeneration, and the next draw sees it differ from mScrollbarGeneration and updates the
 * range. A drag runs from press to move to the target's dragOver; the target's next draw picks the
 * drop place and reports the preview back, and the release hands that place on in dropItems. The
 * recursive mMutex guards items and pointers, and is released before items are deleted and before
 * drag signals are sent.
 */
#include "gui/Tree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <boost/bind/bind.hpp>

#include "base/ErrorValue.h"
#include "gui/FileLocator.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/PackedColor.h"
#include "gui/Scrollbar.h"
#include "gui/TextField.h"
#include "gui/TimerWindows.h"
#include "gui/TreeItem.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedMatrix.h"

namespace Gui {

namespace {

using Lock = boost::recursive_mutex::scoped_lock;

constexpr int kRowsLeft = 4;
// Pointer distance from the press at which a pressed row becomes a dragged one. A move by (4, 4)
// is about 5.7 and stays a click; (5, 4) is about 6.4 and starts the drag.
constexpr double kDragThreshold = 6.0;
constexpr double kAutoScrollSeconds = 0.1;
constexpr double kHorizontalWheelStep = 3.0;
constexpr double kVerticalWheelRows = 0.5;
constexpr float kDropAlpha = 0.5f;

// Climbs the parent links, so an item counts as within itself and a null item is within nothing.
bool isWithin(const TreeItem* item, const TreeItem* ancestor) {
  for (const TreeItem* node = item; node; node = node->getParentItem()) {
    if (node == ancestor) return true;
  }
  return false;
}

// The pointed-to item must still exist, because the test follows its parent links; pointers are
// therefore cleared before the item is deleted.
void forgetIfWithin(TreeItem*& pointer, const TreeItem* ancestor) {
  if (pointer && isWithin(pointer, ancestor)) pointer = nullptr;
}

// Alpha comes from the caller and not from the packed colour, so that stripes keep the
// transparency in force when drawing began.
void setColor(uint32_t color, float alpha) {
  sefra::draw::color(static_cast<float>(redOf(color)) / 255.0f, static_cast<float>(greenOf(color)) / 255.0f,
                     static_cast<float>(blueOf(color)) / 255.0f, alpha);
}

float currentAlpha() {
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  sefra::draw::currentColor(color);
  return color[3];
}

// Steps at least once, so the result is a later row and not the item passed in; null means the
// rows have ended. The argument must not be null.
TreeItem* nextShownItem(TreeItem* item) {
  do {
    item = item->nextVisibleItem();
  } while (item && !item->isVisible());
  return item;
}

TreeItem* firstShownItem(TreeItem* item) { return item->isVisible() ? item : nextShownItem(item); }

}  // namespace

// Shared with the auto-scroll timeout on its way to the GUI thread, so that a
// timeout arriving after the tree is gone finds no owner.
struct Tree::AutoScrollToken {
  explicit AutoScrollToken(Tree* tree) : owner(tree) {}

  // Used on the GUI thread after the weak pointer could be locked; the destructor drops the token
  // before it takes the tree apart.
  Tree* owner;
};

Tree::Tree(Object* parent, int layer)
    : Control(parent, layer),
      mFont(getWindow()->getDefaultFont()),
      mCollapsedArrowImage(getWindow()->getTreeArrowRightImage()),
      mExpandedArrowImage(getWindow()->getTreeArrowDownImage()),
      mProgressImage(getWindow()->getTreeProgressImage()),
      mAutoScrollTimer(std::make_unique<TimerWindows>()),
      mAutoScrollToken(std::make_shared<AutoScrollToken>(this)) {
  mName = "Tree";
  setClipping(true);
  Window* window = getWindow();
  window->addOverlay(this);
  mHorizontalScrollbar = std::make_unique<Scrollbar>(this, 0);
  mVerticalScrollbar = std::make_unique<Scrollbar>(this, 1);
  for (Scrollbar* scrollbar : {mHorizontalScrollbar.get(), mVerticalScrollbar.get()}) {
    scrollbar->setVisible(false);
    // Set before the handler is connected: onScroll searches from mRoot, which is created further
    // down.
    scrollbar->setRange(0);
    scrollbar->mValueChanged.connect([this](Object&, int) { onScroll(); });
  }
  mRoot = new TreeItem(this);
  // The timeout holds a weak reference, so a step still queued does not keep the token alive and
  // finds nothing to lock once the tree has reset it.
  std::weak_ptr<AutoScrollToken> token = mAutoScrollToken;
  // Runs on the timer's thread: the step itself is handed to the GUI thread.
  mAutoScrollTimer->mTimeout.connect([window, token](TimerInterface*) {
    window->postToGuiThread([token] {
      if (const std::shared_ptr<AutoScrollToken> current = token.lock()) current->owner->onAutoScrollTimer();
    });
  });
  // Comes last because setSize leaves the scrollbar alone until it exists, and a scroll change
  // needs the root.
  resize(200, 100);
}

Tree::~Tree() {
  // The timer goes first, so that no new step is posted while the members it would use are being
  // destroyed.
  mAutoScrollTimer->stop();
  // Waits for a timeout being delivered at this moment.
  mAutoScrollTimer.reset();
  mAutoScrollToken.reset();
  Window* window = getWindow();
  window->removeOverlay(this);
  // Ended while the root and its items still exist, since the edited item is one of them.
  if (mEditedItem) mEditedItem->cancelEdit();
  window->removeGrab(this);
  TreeItem* root = nullptr;
  {
    Lock lock(mMutex);
    // The root is taken out under the lock but deleted without it, so an item's destructor can
    // wait for a worker that needs the lock. Meanwhile mRoot is null.
    std::swap(root, mRoot);
    mTopItem = nullptr;
  }
  delete root;
  mHorizontalScrollbar.reset();
  mVerticalScrollbar.reset();
}

void Tree::setSize(int width, int height) {
  Control::setSize(width, height);
  // A size set before the constructor has made the scrollbar applies to the control alone.
  if (!mVerticalScrollbar) return;
  Scrollbar& scrollbar = *mVerticalScrollbar;
  scrollbar.setPosition(mWidth - scrollbar.getWidth(), 0, false);
  scrollbar.resize(scrollbar.getWidth(), mHeight);
  scrollbar.setPageSize(mHeight);
  scrollbar.setVisible(scrollbar.getRange() > mHeight);
  // The current value is set again because the page size has just changed.
  scrollbar.setValue(scrollbar.getValue(), false);
}

// --- items and selection ---

void Tree::setRootItem(TreeItem* root) {
  // The tree owns its root: the old one is deleted here, the new one by a later call or the
  // destructor. The delete runs between two locked sections, with mRoot null in between, so that
  // item destructors run without the lock.
  TreeItem* old = nullptr;
  {
    Lock lock(mMutex);
    mTopItem = nullptr;
    old = mRoot;
    mRoot = nullptr;
  }
  delete old;
  {
    Lock lock(mMutex);
    mRoot = root;
    // Makes the generations differ, so the next draw measures the new content.
    ++mLayoutGeneration;
  }
  mVerticalScrollbar->setValue(0, false);
}

// Empties the tree but keeps the root item. Selection, edit and pointer state are dropped first,
// while the items they refer to still exist.
void Tree::clear() {
  Lock lock(mMutex);
  for (TreeItem* item : mSelection) item->setSelected(false);
  mSelection.clear();
  if (mEditedItem) mEditedItem->cancelEdit();
  resetPointerState();
  mTopItem = nullptr;
  // The mutex is recursive, so this frees it only if the caller does not hold it as well.
  lock.unlock();
  mRoot->removeAllChildren();
  lock.lock();
  for (Scrollbar* scrollbar : {mHorizontalScrollbar.get(), mVerticalScrollbar.get()}) scrollbar->setRange(0);
  mVerticalScrollbar->setVisible(false);
  // The range was just set by hand; equal generations keep the next draw from measuring again.
  mScrollbarGeneration = mLayoutGeneration;
  // Cleared a second time, since a scroll change or another thread may have looked up a top row
  // while the lock was free or the range was changing.
  mTopItem = nullptr;
}

void Tree::resetPointerState() {
  mHoveredItem = nullptr;
  mPressedItem = nullptr;
  // The flag is taken back while the pointer is still known; afterwards nothing here could reach
  // that item.
  if (mDraggedItem) mDraggedItem->setDragged(false);
  mDraggedItem = nullptr;
  mPreviewTarget = nullptr;
  // An x of -1 tells drawOverlayEvent that there is no preview rectangle.
  mPreviewPosition = Xy<int>(-1, -1);
}

// asChild asks whether the target may become the parent; otherwise the question is a place beside
// it. This version refuses both, which makes findDropPosition report no place, and no preview is
// drawn.
bool Tree::acceptsDrop(TreeItem* dragged, TreeItem* target, bool asChild) {
  (void)dragged;
  (void)target;
  (void)asChild;
  return false;
}

bool Tree::isRootVisible() const {
  Lock lock(mMutex);
  return mRoot->isVisible();
}

void Tree::setRootVisible(bool visible) {
  Lock lock(mMutex);
  mRoot->setVisible(visible);
}

void Tree::addItem(TreeItem* item) {
  Lock lock(mMutex);
  mRoot->addChild(item, -1);
}

TreeItem* Tree::addTextItem(const std::string& text) { return addTextItem(text, 0); }

TreeItem* Tree::addTextItem(const std::string& text, int value) {
  // Text and value are set before the item is linked, so a draw on another thread does not meet a
  // half-filled row.
  auto* item = new TreeItem(this);
  item->setText(text);
  item->setValue(value);
  addItem(item);
  return item;
}

namespace {

// Uses the stream's default format, which gives floating-point numbers six significant digits:
// 3.14159265 becomes 3.14159 and 1234567.0 becomes 1.23457e+06.
template <typename Number>
std::string defaultFormatted(Number number) {
  std::ostringstream text;
  text << number;
  return text.str();
}

}  // namespace

TreeItem* Tree::addNumberItem(unsigned int number) { return addTextItem(defaultFormatted(number)); }
TreeItem* Tree::addNumberItem(float number) { return addTextItem(defaultFormatted(number)); }
TreeItem* Tree::addNumberItem(double number) { return addTextItem(defaultFormatted(number)); }

// Unlinks and deletes an item with its place in the selection. Null, items of another tree and
// items without a parent, such as the root, are ignored.
void Tree::removeItem(TreeItem* item) {
  Lock lock(mMutex);
  if (!item || !item->belongsTo(this) || !item->getParentItem()) return;
  TreeItem* parent = item->getParentItem();
  // Both neighbours are looked up before the unlinking, while the item still has a position among
  // its siblings.
  TreeItem* after = parent->itemAfterChild(item);
  TreeItem* above = item->itemAbove();
  parent->removeChild(item);
  mTopItem = findTopItem();
  if (item->isSelected()) {
    std::erase(mSelection, item);
    // A neighbour takes over only when the removed item was the last one selected: the one after
    // it if there is one, otherwise the row above.
    if (mSelection.empty()) {
      if (TreeItem* neighbour = after ? after : above) {
        neighbour->setSelected(true);
        selectItem(neighbour, false, false);
        ensureItemVisible(neighbour);
      }
    }
  } else if (!mSelection.empty() && item->isExpanded()) {
    for (TreeItem* child : item->getChildren()) deselectItem(child);
  }
  item->cancelEdit();
  // Has to come before the delete, because it compares by walking parent links up to this item.
  forgetItemsUnder(item);
  mPreviewTarget = nullptr;
  lock.unlock();
  // Deleted without the lock, so that an item's destructor may wait for a
  // worker that needs it.
  delete item;
  updateScrollbar();
}

void Tree::moveItem(TreeItem* item, TreeItem* newParent, int index) {
  Lock lock(mMutex);
  if (!item || !newParent || !item->getParentItem()) return;
  // Items share their tree's lock, so they never change trees; an item never
  // goes below itself.
  if (!item->belongsTo(this) || !newParent->belongsTo(this) || isWithin(newParent, item)) return;
  // The item is taken out before it is added again, so within the same parent the index refers to
  // the children without it.
  item->getParentItem()->removeChild(item);
  newParent->addChild(item, index);
}

int Tree::getSelectionCount() const {
  Lock lock(mMutex);
  return static_cast<int>(mSelection.size());
}

std::vector<TreeItem*> Tree::getSelection() const {
  Lock lock(mMutex);
  return mSelection;
}

TreeItem* Tree::getLastSelectedItem() const {
  Lock lock(mMutex);
  return mSelection.empty() ? nullptr : mSelection.back();
}

void Tree::forEachSelected(const std::function<void(TreeItem*)>& function) {
  Lock lock(mMutex);
  // Works on a copy, so the function may change the selection. The lock is held throughout, and
  // the function must not delete an item whose turn is still to come.
  const std::vector<TreeItem*> selection = mSelection;
  for (TreeItem* item : selection) function(item);
}

// Keeps mSelection in order of selection, without duplicates and with the latest item at the back,
// where getLastSelectedItem and the keys look for it. Adding b to a, b, c gives a, c, b. A null
// item without additive just clears the selection.
void Tree::selectItem(TreeItem* item, bool additive, bool silent) {
  Lock lock(mMutex);
  if (!additive) {
    for (TreeItem* selected : mSelection) selected->setSelected(false);
    mSelection.clear();
  }
  if (item) {
    if (item->isSelected()) std::erase(mSelection, item);
    item->setSelected(true);
    mSelection.push_back(item);
  }
  if (!silent) mSelectionChanged(mSelection);
}

void Tree::selectByText(const std::string& text, bool additive, bool silent) {
  Lock lock(mMutex);
  if (!additive) {
    for (TreeItem* selected : mSelection) selected->setSelected(false);
    mSelection.clear();
  }
  // Each match is added silently, so listeners get one signal with the complete selection instead
  // of one for each match.
  for (TreeItem* item : findItemsByText(text)) selectItem(item, true, true);
  if (!silent) mSelectionChanged(mSelection);
}

void Tree::deselectItem(TreeItem* item) {
  Lock lock(mMutex);
  if (!item) return;
  std::erase(mSelection, item);
  item->setSelected(false);
}

// Removes the list entry without touching the item, whereas deselectItem also clears its flag.
void Tree::dropFromSelection(TreeItem* item) {
  Lock lock(mMutex);
  std::erase(mSelection, item);
}

void Tree::clearSelection() {
  Lock lock(mMutex);
  for (TreeItem* item : mSelection) item->setSelected(false);
  mSelection.clear();
}

TextField* Tree::makeEditor() { return new TextField(this); }

void Tree::grabKeyboard() { getWindow()->pushGrab(this, kGrabKeyboard); }

void Tree::releaseKeyboard() { getWindow()->removeGrab(this); }

// Call it while the item still exists. The selection and the edited item are not covered here;
// removeItem deals with those itself.
void Tree::forgetItemsUnder(const TreeItem* item) {
  Lock lock(mMutex);
  // The item another tree drags over this one is that tree's to forget:
  // isDragOverLive checks it before every use.
  for (TreeItem** pointer : {&mTopItem, &mHoveredItem, &mPressedItem, &mDraggedItem, &mDropParent, &mDropBefore}) {
    forgetIfWithin(*pointer, item);
  }
}

// An unlinked item still exists and may be linked again, as in moveItem, so the other pointers
// stay. The top row cannot, because rowAt would start its walk outside the tree.
void Tree::itemUnlinked(const TreeItem* item) {
  Lock lock(mMutex);
  forgetIfWithin(mTopItem, item);
}

std::vector<TreeItem*> Tree::findItemsByText(const std::string& text) {
  Lock lock(mMutex);
  std::vector<TreeItem*> found;
  mRoot->findByText(found, text);
  return found;
}

void Tree::setEditedItem(TreeItem* item) {
  Lock lock(mMutex);
  // One item at a time may be edited. Null ends the edit and the same item may be set again, but a
  // second item throws.
  if (item && mEditedItem && mEditedItem != item) throw ErrorValue("Logic Error. A tree item is already in edit mode.");
  mEditedItem = item;
}

// --- geometry and scrolling ---

void Tree::ensureItemVisible(TreeItem* item) {
  if (mUpdatesSuspended || !item) return;
  Lock lock(mMutex);
  // The ancestors are opened first, because a row inside a collapsed one has no place to scroll
  // to.
  for (TreeItem* ancestor = item->getParentItem(); ancestor; ancestor = ancestor->getParentItem()) {
    ancestor->setExpanded(true, false, 0);
  }
  // Expanding may have made the content taller than the range knows.
  if (mLayoutGeneration != mScrollbarGeneration) updateScrollbar();
  const int value = mVerticalScrollbar->getValue();
  const int top = item->getY();
  const int bottom = top + item->getHeight();
  if (top >= value && bottom < value + mHeight) return;
  // Scrolls just far enough. With value 100 and height 200, a row from 290 to 310 sets the value
  // to 310 - 200 = 110, and a row starting at 80 sets it to 80.
  mVerticalScrollbar->setValue(top < value ? top : bottom - mHeight, false);
  update();
}

void Tree::endUpdate() {
  // Cleared first, because updateScrollbar returns at once while updates are suspended.
  mUpdatesSuspended = false;
  updateScrollbar();
  update();
}

void Tree::relayout() {
  {
    Lock lock(mMutex);
    // Row positions must be new before updateScrollbar reads the last row's bottom from them.
    mRoot->layoutRows();
  }
  updateScrollbar();
}

// Content height, taken from the last row: one at y 380 with height 20 gives 400. The caller holds
// the lock.
int Tree::contentBottom() const {
  const TreeItem* last = mRoot->lastDescendant();
  return last->getY() + last->getHeight();
}

void Tree::updateScrollbar() {
  // Leaves mScrollbarGeneration behind while suspended, so the pending change is still noticed
  // later.
  if (mUpdatesSuspended) return;
  Lock lock(mMutex);
  Scrollbar& scrollbar = *mVerticalScrollbar;
  scrollbar.setRange(contentBottom());
  scrollbar.setVisible(scrollbar.getRange() > scrollbar.getPageSize());
  mScrollbarGeneration = mLayoutGeneration;
  scrollbar.setValue(scrollbar.getValue(), false);
}

void Tree::setRowColors(uint32_t even, uint32_t odd) {
  mEvenRowColor = even;
  mOddRowColor = odd;
  update();
}

void Tree::onScroll() {
  {
    Lock lock(mMutex);
    mTopItem = findTopItem();
  }
  update();
}

// Starts from the current top row, which a scroll step rarely moves far,
// instead of walking the whole content from the root.
TreeItem* Tree::rowAt(int x, int contentY, Xy<int>* out) {
  // The caller holds the lock. The walk up from the top row is skipped when the root is nearer:
  // from a top row at 1000, y 100 is 900 away but only 100 from the start, so the search begins at
  // the root; y 700 is 300 away and is reached by walking up.
  TreeItem* from = mTopItem;
  if (from && from->getY() - contentY > contentY) from = nullptr;
  while (from && from->getY() > contentY) from = from->itemAbove();
  if (!from) return mRoot->itemAtY(x, contentY, out);
  // itemAtY counts from the item it is called on, hence the subtraction.
  return from->itemAtY(x, contentY - from->getY(), out);
}

TreeItem* Tree::findTopItem() { return rowAt(0, mVerticalScrollbar->getValue(), nullptr); }

TreeItem* Tree::itemAt(int localX, int localY) {
  Lock lock(mMutex);
  return rowAt(localX, localY + mVerticalScrollbar->getValue(), nullptr);
}

// The scrollbar's width is left out even while the scrollbar is hidden. Right and bottom edges are
// exclusive.
bool Tree::isInsideRows(int x, int y) const {
  return x >= 0 && x < mWidth - mVerticalScrollbar->getWidth() && y >= 0 && y < mHeight;
}

void Tree::onAutoScrollTimer() {
  // A timer that has fired still counts as started, so without this stop the start below would do
  // nothing and scrolling would end after one step.
  mAutoScrollTimer->stop();
  Lock lock(mMutex);
  Scrollbar& scrollbar = *mVerticalScrollbar;
  const int value = scrollbar.getValue();
  if (mAutoScroll == 0 || !scrollbar.isVisible() || (mAutoScroll < 0 && value == 0) || value >= contentBottom()) {
    return;
  }
  // The step is the signed distance of the pointer past the edge, so scrolling gets faster the
  // further out it is.
  scrollbar.setValue(value + mAutoScroll, false);
  mAutoScrollTimer->start(kAutoScrollSeconds);
}

// --- drawing ---

TreeItem* Tree::startItem() {
  // Fills the cache after it was cleared, for instance by clear or by the removal of the top row.
  if (!mTopItem) mTopItem = findTopItem();
  return mTopItem ? mTopItem : mRoot;
}

void Tree::drawEvent() {
  Lock lock(mMutex);
  // Scanner threads add rows without touching the scrollbar; it follows here.
  if (mLayoutGeneration != mScrollbarGeneration) updateScrollbar();
  TreeItem* start = startItem();
  const int height = std::max(start->getHeight(), 1);
  // How far the first row sticks out above the top edge: value 105, row at 100 and height 20 give
  // -5. The height is at least 1, so the division cannot fail.
  const int firstY = -((mVerticalScrollbar->getValue() - start->getY()) % height);
  const int bottom = mHeight + std::abs(firstY);
  const int rowsWidth = mWidth - mVerticalScrollbar->getWidth();
  drawStripes(start, firstY, bottom);
  // Cleared before the rows are drawn and checked after them, so what happens in this pass decides
  // whether the edit goes on.
  if (mEditedItem) mEditedItem->clearEditorPlaced();
  if (start != mRoot || mRoot->getChildCount() > 0 || mRoot->isVisible()) {
    sefra::scoped_matrix matrix;
    drawRows(start, kRowsLeft, firstY, rowsWidth, bottom);
  }
  if (mEditedItem) mEditedItem->cancelEditIfNotPlaced();
}

void Tree::drawStripes(TreeItem* start, int firstY, int bottom) const {
  sefra::scoped_attrib colour(sefra::kAttribCurrent);
  const float alpha = currentAlpha();
  sefra::draw::blendByAlpha();
  TreeItem* item = firstShownItem(start);
  // Colours follow the row number and not the screen position, so a row keeps its stripe while
  // scrolling.
  int row = start->getRow();
  sefra::draw::beginQuads();
  for (int y = firstY; y < bottom; ++row) {
    // Below the last row the stripes go on at the root's height until the area is full. The
    // minimum of 1 keeps y advancing; a zero height would loop forever.
    const int height = std::max(item ? item->getHeight() : mRoot->getHeight(), 1);
    setColor(row % 2 == 0 ? mEvenRowColor : mOddRowColor, alpha);
    sefra::draw::vertex(0, y);
    sefra::draw::vertex(mWidth, y);
    sefra::draw::vertex(mWidth, y + height);
    sefra::draw::vertex(0, y + height);
    y += height;
    if (item) item = nextShownItem(item);
  }
  sefra::draw::endQuads();
}

void Tree::drawRows(TreeItem* start, int x, int y, int width, int bottom) {
  Lock lock(mMutex);
  sefra::scoped_attrib colour(sefra::kAttribColorBuffer | sefra::kAttribCurrent);
  // Text and images are blended over the stripes.
  sefra::draw::enableAlphaBlending();
  if (mDragOverSource && mDragOverSource->mPreviewTarget == this) {
    // The preview from the last draw is withdrawn first; drawPreview sets it again if there is
    // still a place to drop.
    mDragOverSource->setDropPreview(nullptr, Xy<int>(-1, -1), Xy<int>(0, 0));
  }
  DropSearch drop;
  if (isDragOverLive()) {
    const int pointerX = mDragOverPosition.x - getX(true);
    const int pointerY = mDragOverPosition.y - getY(true);
    if (pointerX >= x && pointerX <= width && pointerY >= y && pointerY <= bottom) {
      sefra::draw::color(1.0f, 1.0f, 1.0f, kDropAlpha);
      drop = findDropPosition(start, y, bottom, pointerY);
    }
  }
  // Read after the dimming above, so during a drag over the rows this is 0.5. The drop parent and
  // the preview are drawn at full alpha, and this value is restored after each.
  const float alpha = currentAlpha();
  int rowTop = y;
  // Found without a row to follow means the preview goes above the first row.
  if (drop.found && !drop.after) {
    rowTop = drawPreview(x, rowTop, width, mRoot->getHeight());
    sefra::draw::color(1.0f, 1.0f, 1.0f, alpha);
  }
  for (TreeItem* row = firstShownItem(start); row && rowTop < bottom; row = nextShownItem(row)) {
    const int height = row->getHeight();
    if (drop.found && row == mDropParent) sefra::draw::color(1.0f, 1.0f, 1.0f, 1.0f);
    row->drawItem(x, rowTop, width, height, true);
    if (drop.found && row == mDropParent) sefra::draw::color(1.0f, 1.0f, 1.0f, alpha);
    rowTop += height;
    if (drop.found && row == drop.after) {
      rowTop = drawPreview(x, rowTop, width, height);
      sefra::draw::color(1.0f, 1.0f, 1.0f, alpha);
    }
  }
}

// The dragged row at full alpha, indented for the drop parent, below the row
// that ends at top; the source learns where it lies. Returns the next top.
int Tree::drawPreview(int x, int top, int width, int height) {
  TreeItem* dragged = mDragOverItem;
  TreeItem* parent = mDropParent ? mDropParent : mRoot;
  // Takes off the dragged row's own indent and adds that of a child of the drop parent. With x 4,
  // depth 3, parent depth 1 and both indents 16, this is 4 - 48 + 32 = -12.
  const int previewX = x - dragged->getDepth() * dragged->getIndent() + (parent->getDepth() + 1) * parent->getIndent();
  sefra::draw::color(1.0f, 1.0f, 1.0f, 1.0f);
  dragged->drawItem(previewX, top, width, height, true);
  // The reported rectangle also covers the height above the preview: top 60 and height 20 give 40
  // to 80. While the mouse is inside it, the source does not draw its floating row.
  mDragOverSource->setDropPreview(this, Xy<int>(getX(true) + previewX, getY(true) + top - height),
                                  Xy<int>(width, 2 * height));
  return top + height;
}

// Splits each row in halves. For a row at 40 with height 20, a pointer at 45 means before it; at
// 55 it means into it if it can take children, otherwise after it. A refusal ends the search with
// no drop parent set, and the next row is not tried.
Tree::DropSearch Tree::findDropPosition(TreeItem* start, int y, int bottom, int pointerY) {
  mDropParent = nullptr;
  mDropBefore = nullptr;
  TreeItem* dragged = mDragOverItem;
  TreeItem* last = nullptr;
  int rowTop = y;
  for (TreeItem* row = firstShownItem(start); row && rowTop < bottom; row = nextShownItem(row)) {
    const int height = row->getHeight();
    // The root has no siblings, so its upper half is treated like its lower one.
    if (pointerY < rowTop + height / 2 && row != mRoot) {
      if (acceptsDrop(dragged, row, false)) return dropBeside(row, dragged, true);
      return DropSearch();
    }
    if (pointerY < rowTop + height) {
      if ((row->isExpandable() || row == mRoot) && acceptsDrop(dragged, row, true)) return dropInto(row, dragged);
      if (acceptsDrop(dragged, row, false)) return dropBeside(row, dragged, false);
      return DropSearch();
    }
    rowTop += height;
    last = row;
  }
  // Reached when the pointer is below the last row: the drop goes to the end of the root. If the
  // rows fill the whole area, there is no such space.
  if (rowTop >= bottom || !acceptsDrop(dragged, mRoot, true)) return DropSearch();
  mDropParent = mRoot;
  if (mRoot->decidesDropPosition()) return decidedBy(mRoot, dragged);
  return DropSearch{true, last};
}

// For parents that choose the position themselves, whatever the pointer points at. No item to drop
// before means the end, so the preview follows the parent's last descendant.
Tree::DropSearch Tree::decidedBy(TreeItem* parent, TreeItem* dragged) {
  mDropParent = parent;
  mDropBefore = parent->getDropPosition(dragged);
  return DropSearch{true, mDropBefore ? mDropBefore->itemAbove() : parent->lastDescendant()};
}

Tree::DropSearch Tree::dropInto(TreeItem* row, TreeItem* dragged) {
  if (row->decidesDropPosition()) return decidedBy(row, dragged);
  mDropParent = row;
  mDropBefore = row->getChild(0);
  return DropSearch{true, row};
}

Tree::DropSearch Tree::dropBeside(TreeItem* row, TreeItem* dragged, bool beforeRow) {
  TreeItem* parent = row->getParentItem();
  if (parent && parent->decidesDropPosition()) return decidedBy(parent, dragged);
  mDropParent = parent ? parent : mRoot;
  if (beforeRow) {
    mDropBefore = row;
    return DropSearch{true, row->itemAbove()};
  }
  TreeItem* next = row->nextVisibleItem();
  // The next row counts only as a sibling. Below a in a, b the drop is before b; below b, where
  // the next row belongs to another parent, null stands for the end.
  mDropBefore = next && next->getParentItem() == parent ? next : nullptr;
  return DropSearch{true, row};
}

void Tree::setDropPreview(Tree* target, const Xy<int>& position, const Xy<int>& size) {
  mPreviewTarget = target;
  mPreviewPosition = position;
  mPreviewSize = size;
}

bool Tree::showsOverlay() const {
  Lock lock(mMutex);
  return mDraggedItem != nullptr;
}

void Tree::drawOverlayEvent() {
  Lock lock(mMutex);
  if (!mDraggedItem) return;
  if (mPreviewTarget && mPreviewPosition.x != -1 && mLastMouse.x > mPreviewPosition.x &&
      mLastMouse.x < mPreviewPosition.x + mPreviewSize.x && mLastMouse.y > mPreviewPosition.y &&
      mLastMouse.y < mPreviewPosition.y + mPreviewSize.y) {
    return;
  }
  sefra::scoped_attrib colour(sefra::kAttribColorBuffer | sefra::kAttribCurrent);
  sefra::scoped_matrix matrix;
  sefra::draw::enableBlending();
  // Keeps the grabbed point under the pointer: mouse (120, 80) and grab offset (10, 5) put the row
  // at (110, 75).
  sefra::draw::translate(static_cast<float>(mLastMouse.x - mGrabOffset.x),
                         static_cast<float>(mLastMouse.y - mGrabOffset.y));
  mDraggedItem->drawItem(0, 0, mWidth, mDraggedItem->getHeight(), true);
  if (!mDraggedItem->isSelected()) return;
  for (TreeItem* item : mSelection) {
    // Other selected rows keep their distance to the dragged one: two rows further down at height
    // 20 is 40 lower.
    item->drawItem(0, (item->getRow() - mDraggedItem->getRow()) * item->getHeight(), mWidth, item->getHeight(), true);
  }
}

// --- pointer ---

void Tree::mouseMoveEvent(MouseEvent& event) {
  Control::mouseMoveEvent(event);
  if (!mVisible) return;
  Lock lock(mMutex);
  const Xy<int> pointer = event.getPosition();
  if (mDragEnabled && mButtonDown && mDraggedItem) {
    mLastMouse = pointer;
    TreeItem* dragged = mDraggedItem;
    // Drop targets take their own locks: never while holding this one.
    lock.unlock();
    mDragMoved(pointer.x, pointer.y, this, dragged);
    lock.lock();
    update();
  }
  const int localX = pointer.x - getX(true);
  const int localY = pointer.y - getY(true);
  Xy<int> inRow(0, 0);
  TreeItem* hovered = nullptr;
  if (isInsideRows(localX, localY)) hovered = rowAt(localX, localY + mVerticalScrollbar->getValue(), &inRow);
  if (hovered != mHoveredItem) {
    if (mHoveredItem) mHoveredItem->hoverLeaveEvent();
    if (hovered) hovered->hoverEnterEvent();
    mHoveredItem = hovered;
    // A move that changes rows ends here, so a drag starts on a later move within one row.
    return;
  }
  if (!hovered) return;
  if (!(mDragEnabled && mButtonDown && mPressedItem)) {
    hovered->hoverMoveEvent(localX, localY + mVerticalScrollbar->getValue());
    return;
  }
  if (!mPressedItem->isDraggable()) return;
  // Until a drag starts, mLastMouse still holds the position of the press.
  const double distance = std::hypot(pointer.x - mLastMouse.x, pointer.y - mLastMouse.y);
  if (distance < kDragThreshold) return;
  mGrabOffset = inRow;
  mDraggedItem = mPressedItem;
  mDraggedItem->setDragged(true);
  // From here on the item is a dragged one, and the release goes to endDrag instead of counting as
  // a click.
  mPressedItem = nullptr;
}

// Whoever joined the event after the given count did so while the base class handled it.
bool Tree::childTookPress(MouseEvent& event, size_t participantsBefore) const {
  const TextField* editor = mEditedItem ? mEditedItem->getEditor() : nullptr;
  const std::vector<EventTarget*> participants = event.getParticipants();
  for (size_t index = participantsBefore; index < participants.size(); ++index) {
    // An editor that ends its editing on a press elsewhere does not keep the
    // tree from seeing that press.
    if (participants[index] == editor && !isInsideObject(editor, event.getX(), event.getY())) continue;
    return true;
  }
  return false;
}

void Tree::mousePressEvent(MouseEvent& event) {
  const size_t participantsBefore = event.getParticipants().size();
  Control::mousePressEvent(event);
  if (!mVisible || childTookPress(event, participantsBefore)) return;
  Lock lock(mMutex);
  if (isOnObject(this, event.getX(), event.getY())) {
    mButtonDown = true;
    event.addParticipant(this);
    event.accept();
    mLastMouse = event.getPosition();
  } else {
    mButtonDown = false;
    if (mEditedItem) mEditedItem->cancelEdit();
  }
  // Set for presses outside as well; without mButtonDown it starts no drag.
  mPressedItem = rowAt(event.getX() - getX(true), event.getY() - getY(true) + mVerticalScrollbar->getValue(), nullptr);
}

void Tree::mouseReleaseEvent(MouseEvent& event) {
  Control::mouseReleaseEvent(event);
  if (!mVisible) return;
  Lock lock(mMutex);
  const bool pressedInside = mButtonDown;
  mButtonDown = false;
  if (mDraggedItem) {
    endDrag(lock);
    return;
  }
  if (!pressedInside) return;
  const int localX = event.getX() - getX(true);
  const int localY = event.getY() - getY(true);
  if (mEditedItem) {
    event.addParticipant(this);
    // During an edit the release goes to the edited item, whichever row is under the pointer, and
    // no item counts as clicked.
    mEditedItem->mousePressEvent(event.getButton(), localX, localY, false);
    return;
  }
  if (!isInsideRows(localX, localY)) return;
  TreeItem* item = rowAt(localX, localY + mVerticalScrollbar->getValue(), nullptr);
  if (!item) return;
  bool additive = false;
  if (event.getButton() == kButtonLeft && mMultiSelection) {
    const Modifiers modifiers = getWindow()->getKeyboardModifiers();
    if (modifiers & kModifierCtrl) {
      additive = true;
    } else if (modifiers & kModifierShift) {
      // Selects the range up to the clicked row; additive then keeps the click from clearing it.
      // Ctrl takes precedence when both keys are down.
      selectRange(item);
      additive = true;
    }
  }
  item->mousePressEvent(event.getButton(), localX, localY, additive);
  mItemClicked(item);
}

// From the first selected item towards the clicked one, which the click
// itself then adds last.
void Tree::selectRange(TreeItem* clicked) {
  // With row 2 selected first, Shift and a click on row 5 select 2, 3 and 4, and the click adds 5.
  // Row 2 stays in front, so the next Shift click starts from it again.
  if (mSelection.empty()) return;
  TreeItem* anchor = mSelection.front();
  clearSelection();
  if (anchor == clicked) return;
  const bool upwards = anchor->getRow() > clicked->getRow();
  for (TreeItem* item = anchor; item && item != clicked; item = upwards ? item->itemAbove() : item->nextVisibleItem()) {
    item->setSelected(true);
    mSelection.push_back(item);
  }
}

// Expects the caller's lock to be held and returns with it held. Items and position are copied
// before it is released for the slots, which may lock other trees or change this one.
void Tree::endDrag(boost::recursive_mutex::scoped_lock& lock) {
  TreeItem* dragged = mDraggedItem;
  if (!mDragMoved.empty()) {
    // A selected row takes the whole selection along; an unselected one travels alone.
    std::vector<TreeItem*> items = dragged->isSelected() ? mSelection : std::vector<TreeItem*>{dragged};
    const Xy<int> position = mLastMouse;
    lock.unlock();
    mDragReleased(position.x, position.y, this, items);
    lock.lock();
  }
  // A slot may have deleted the dragged item; then it is forgotten already.
  if (mDraggedItem) mDraggedItem->setDragged(false);
  mDraggedItem = nullptr;
  mPressedItem = nullptr;
  mPreviewTarget = nullptr;
  mPreviewPosition = Xy<int>(-1, -1);
  update();
}

void Tree::mouseDoubleClickEvent(MouseEvent& event) {
  Control::mouseDoubleClickEvent(event);
  if (!mVisible) return;
  Lock lock(mMutex);
  const int localX = event.getX() - getX(true);
  const int localY = event.getY() - getY(true);
  if (!isInsideRows(localX, localY)) return;
  event.addParticipant(this);
  if (TreeItem* item = rowAt(localX, localY + mVerticalScrollbar->getValue(), nullptr)) {
    item->mouseDoubleClickEvent(localX, localY);
  }
}

void Tree::mouseWheelEvent(MouseEvent& event) {
  Control::mouseWheelEvent(event);
  if (!mVisible || event.isAccepted() || !isInsideObject(this, event.getX(), event.getY())) return;
  event.addParticipant(this);
  event.accept();
  const Xy<double> wheel = event.getWheelDelta();
  mHorizontalScrollbar->setValue(mHorizontalScrollbar->getValue() - static_cast<int>(wheel.x * kHorizontalWheelStep),
                                 false);
  // Half a row for each wheel unit: a root height of 20 and a delta of 1 scroll up by 10. The cast
  // cuts off fractions, so very small deltas may not scroll.
  const int step = static_cast<int>(mRoot->getHeight() * kVerticalWheelRows * wheel.y);
  mVerticalScrollbar->setValue(mVerticalScrollbar->getValue() - step, false);
}

// --- keys ---

void Tree::keyPressEvent(KeyEvent& event) {
  Control::keyPressEvent(event);
  Lock lock(mMutex);
  // While an item is edited, arrow keys do not move the selection, and the pointer need not be
  // over the tree.
  if (mEditedItem) {
    handleEditKey(event);
    return;
  }
  if (mSelection.empty() || !event.isInside(this)) return;
  handleKey(event);
}

void Tree::handleEditKey(KeyEvent& event) {
  const KeyRecord key = event.getKey();
  // Kept locally, because ending the edit may reset mEditedItem before the rename is reported.
  TreeItem* item = mEditedItem;
  if (key.special && key.code == Key::Return) {
    item->commitEdit();
    mItemRenamed(item);
  } else if (key.special && key.code == Key::Escape) {
    item->cancelEdit();
  }
  update();
}

void Tree::handleKey(KeyEvent& event) {
  const KeyRecord key = event.getKey();
  // The selection must not be empty; keyPressEvent has checked that.
  TreeItem* last = mSelection.back();
  TreeItem* target = nullptr;
  if (!key.special) {
    update();
    return;
  }
  switch (key.code) {
    case Key::Up:
      target = last->itemAbove();
      break;
    case Key::Down:
      target = last->nextVisibleItem();
      break;
    case Key::Left:
      // Left closes an open item first; on a closed one it moves to the parent.
      if (!last->isExpanded()) {
        target = last->getParentItem();
      } else if (last->isExpandable()) {
        last->setExpanded(false, false, 0);
      }
      break;
    case Key::Right:
      if (last->isExpandable()) last->setExpanded(true, false, 0);
      break;
    case Key::Return:
      last->beginEdit();
      break;
    default:
      update();
      return;
  }
  // A hidden root cannot be reached with the keys.
  if (target && (target != mRoot || mRoot->isVisible())) {
    moveSelection(last, target, event.getModifiers() == kModifierShift);
  }
  ensureItemVisible(getLastSelectedItem());
  update();
}

// With rows 2, 3, 4 selected, Shift and Up remove 4 and leave 3 as the last; Shift and Down add 5.
// Without Shift the target becomes the whole selection.
void Tree::moveSelection(TreeItem* last, TreeItem* target, bool shift) {
  if (!shift) {
    last->setSelected(false);
  } else if (target->isSelected()) {
    // Stepping back into the range shrinks it.
    deselectItem(last);
  }
  target->setSelected(true);
  selectItem(target, shift, false);
}

// --- drag target ---

// Bound to the target as a trackable object, so that a target destroyed
// first is disconnected.
std::pair<boost::signals2::connection, boost::signals2::connection> Tree::connectDropTarget(Tree* target) {
  using namespace boost::placeholders;
  return {mDragMoved.connect(boost::bind(&Tree::dragOver, target, _1, _2, _3, _4)),
          mDragReleased.connect(boost::bind(&Tree::dropItems, target, _1, _2, _3, _4))};
}

std::pair<boost::signals2::connection, boost::signals2::connection> Tree::connectDropTarget(FileLocator* target) {
  using namespace boost::placeholders;
  return {mDragMoved.connect(boost::bind(&FileLocator::dragOver, target, _1, _2, _3, _4)),
          mDragReleased.connect(boost::bind(&FileLocator::dropItems, target, _1, _2, _3, _4))};
}

// The other tree may have lost its dragged item since it reported it (a
// scanner deleted it); then there is nothing to preview.
bool Tree::isDragOverLive() const {
  if (!mDragOverItem || !mDragOverSource) return false;
  Lock sourceLock(mDragOverSource->mMutex);
  // Compares addresses without following the item pointer, so the check also works when the item
  // has been deleted.
  return mDragOverSource->mDraggedItem == mDragOverItem;
}

void Tree::dragOver(int x, int y, Tree* source, TreeItem* item) {
  if (!source || !item) return;
  Lock lock(mMutex);
  mDragOverItem = item;
  mDragOverSource = source;
  mDragOverPosition = Xy<int>(x, y);
  const int localX = x - getX(true);
  const int localY = y - getY(true);
  TreeItem* under =
      isInsideRows(localX, localY) ? rowAt(localX, localY + mVerticalScrollbar->getValue(), nullptr) : nullptr;
  mDragOver(mSelection, under);
  // Signed distance past the edge: at height 200, y 215 gives 15, y -8 gives -8, and inside it is
  // 0.
  mAutoScroll = localY > mHeight ? localY - mHeight : (localY < 0 ? localY : 0);
  if (localX >= 0 && localX <= mWidth && mAutoScroll != 0) {
    // Further moves do not postpone a step, since starting a started timer has no effect.
    mAutoScrollTimer->start(kAutoScrollSeconds);
  } else {
    update();
  }
}

void Tree::dropItems(int x, int y, Tree* source, std::vector<TreeItem*> items) {
  if (!source || items.empty()) return;
  Lock lock(mMutex);
  if (isOnObject(this, x, y)) {
    // The place comes from the last draw, so the items go where the preview was shown. Both
    // pointers are null if no place was found.
    mItemsDropped(items, mDropBefore, mDropParent);
    mDropBefore = nullptr;
    mDropParent = nullptr;
    update();
  }
  // Forgotten even when the release was elsewhere, since the drag is over for each connected
  // target. A zero mAutoScroll stops a step still on its way.
  mDragOverItem = nullptr;
  mDragOverSource = nullptr;
  mAutoScroll = 0;
}

}  // namespace Gui
