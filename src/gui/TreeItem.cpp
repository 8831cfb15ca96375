/*
 * Keeps the rows of a tree view as nested lists of owned items, and gives each displayed row a y
 * and a row number. Changing children or expansion runs a layout pass that derives each row from
 * the one before it, then tells the owner so the scrollbar can follow. Drawing, hit testing and
 * mouse presses use the same depth and indent to find columns. The owner supplies fonts, selection
 * and the keyboard. List changes and walks take one recursive lock shared with the owner, so
 * methods here can call each other while holding it.
 */
#include "gui/TreeItem.h"

#include <algorithm>

#include "base/ErrorValue.h"
#include "gui/Font.h"
#include "gui/PackedColor.h"
#include "gui/Png.h"
#include "gui/TextField.h"
#include "gui/TreeItemOwner.h"

namespace Gui {

namespace {

constexpr int kTextGap = 5;
constexpr int kArrowColumnStart = 4;
constexpr int kEditorMaximumWidth = 300;
constexpr int kEditorRightMargin = 2;
constexpr uint32_t kEnabledTextColor = 0xffffffff;
constexpr uint32_t kDisabledTextColor = 0x808080ff;

}  // namespace

// The item keeps a reference to the owner's lock and uses both again in its destructor, so the
// owner must outlive it.
TreeItem::TreeItem(TreeItemOwner* tree)
    : mOwner(tree),
      mCollapsedImage(tree->getCollapsedArrowImage()),
      mExpandedImage(tree->getExpandedArrowImage()),
      mMutex(tree->getMutex()) {}

TreeItem::~TreeItem() {
  {
    boost::recursive_mutex::scoped_lock lock(mMutex);
    // This has to come before the children go, while the subtree is still linked and can be
    // searched.
    mOwner->forgetItemsUnder(this);
    if (mSelected) mOwner->dropFromSelection(this);
  }
  removeAllChildren();
}

void TreeItem::setIcon(Png* icon, Xy<int> offset) {
  mIcon = icon;
  mIconOffset = offset;
}

// Hiding a root gives it depth -1, which puts its children at depth 0 with no indent.
void TreeItem::setVisible(bool visible) {
  mVisible = visible;
  // A hidden root lets its children start at the left edge.
  if (!mParent) setDepth(visible ? 0 : -1);
}

// Replaces any colour given through setTextColor.
void TreeItem::setEnabled(bool enabled) {
  mEnabled = enabled;
  mTextColor = enabled ? kEnabledTextColor : kDisabledTextColor;
}

void TreeItem::setDragged(bool dragged) {
  mDragged = dragged;
  mHovered = false;
}

// Each level of the recursion takes the lock again, which works because it is recursive.
void TreeItem::setDepth(int depth) {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  mDepth = depth;
  for (TreeItem* child : mChildren) child->setDepth(depth + 1);
}

int TreeItem::getChildCount() const {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  return static_cast<int>(mChildren.size());
}

TreeItem* TreeItem::getChild(int index) const {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  if (index < 0 || index >= static_cast<int>(mChildren.size())) return nullptr;
  return *std::next(mChildren.begin(), index);
}

void TreeItem::addChild(TreeItem* item, int index) {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  item->mParent = this;
  item->setDepth(mDepth + 1);
  auto place = mChildren.end();
  if (index >= 0 && index < static_cast<int>(mChildren.size())) place = std::next(mChildren.begin(), index);
  // List iterators stay valid while other children come and go, so removeChild can later erase
  // this one without a search.
  item->mPlace = mChildren.insert(place, item);
  item->mLinked = true;
  // The rows before the new one keep their places, so the pass starts at the
  // row above it; under a collapsed item no row moves at all. This keeps a
  // scanner's appends to a long list from costing a walk each.
  if (!mExpanded) return;
  // Null here means the new item is the first child of a hidden parent; the pass then starts at
  // that parent.
  TreeItem* above = item->itemAbove();
  (above ? above : this)->layoutRows();
}

// The item keeps its mParent after removal, so mLinked, not the parent pointer, tells whether
// mPlace may be used.
bool TreeItem::removeChild(TreeItem* item) {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  if (!item || item->mParent != this || !item->mLinked) return false;
  mChildren.erase(item->mPlace);
  item->mLinked = false;
  mOwner->itemUnlinked(item);
  layoutRows();
  return true;
}

void TreeItem::removeAllChildren() {
  std::list<TreeItem*> doomed;
  {
    boost::recursive_mutex::scoped_lock lock(mMutex);
    mOwner->clearHoveredItem();
    // A child's destructor runs this method too and finds the flag set on its parent, so it skips
    // its own layout; one pass at the end serves the whole subtree.
    mRemovingChildren = true;
    for (TreeItem* child : mChildren) {
      mOwner->forgetItemsUnder(child);
      child->mLinked = false;
    }
    doomed.swap(mChildren);
  }
  for (TreeItem* child : doomed) delete child;
  boost::recursive_mutex::scoped_lock lock(mMutex);
  // The destructor comes through here as well, so an editor still open on a dying item is freed.
  cancelEdit();
  if (!mParent || !mParent->mRemovingChildren) layoutRows();
  mRemovingChildren = false;
}

// mPlace is stale once the item has left the list, so mLinked is tested before it is touched.
TreeItem* TreeItem::nextSibling() const {
  if (!mParent || !mLinked) return nullptr;
  auto next = std::next(mPlace);
  return next == mParent->mChildren.end() ? nullptr : *next;
}

TreeItem* TreeItem::previousSibling() const {
  if (!mParent || !mLinked || mPlace == mParent->mChildren.begin()) return nullptr;
  return *std::prev(mPlace);
}

TreeItem* TreeItem::nextVisibleItem() const {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  if (mExpanded && !mChildren.empty()) return mChildren.front();
  // Climbs until an ancestor has a next sibling: after the last child of A comes A's sibling B.
  for (const TreeItem* item = this; item->mParent && item->mLinked; item = item->mParent) {
    if (TreeItem* sibling = item->nextSibling()) return sibling;
  }
  return nullptr;
}

TreeItem* TreeItem::itemAfterChild(const TreeItem* child) const {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  if (!child || child->mParent != this || !child->mLinked) return nullptr;
  for (const TreeItem* item = child; item->mParent && item->mLinked; item = item->mParent) {
    if (TreeItem* sibling = item->nextSibling()) return sibling;
  }
  return nullptr;
}

TreeItem* TreeItem::itemAbove() const {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  if (!mParent || !mLinked) return nullptr;
  if (TreeItem* previous = previousSibling()) return previous->lastDescendant();
  return mParent->mVisible ? mParent : nullptr;
}

TreeItem* TreeItem::lastDescendant() const {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  const TreeItem* item = this;
  while (item->mExpanded && !item->mChildren.empty()) item = item->mChildren.back();
  return const_cast<TreeItem*>(item);
}

// Here y counts from the top of this item. With rows 20 high, y 45 shrinks to 25, then 5, and hits
// the third row at 5. A negative y yields the first visible item.
TreeItem* TreeItem::itemAtY(int x, int y, Xy<int>* out) {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  for (TreeItem* item = this; item; item = item->nextVisibleItem()) {
    if (!item->mVisible) continue;
    const int height = item->getHeight();
    if (y < height) {
      if (out) *out = Xy<int>(x, y);
      return item;
    }
    y -= height;
  }
  return nullptr;
}

TreeItem* TreeItem::findRow(int row) {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  for (TreeItem* item = this; item; item = item->nextVisibleItem()) {
    // A hidden item shares its row number with the item after it, so the number alone would not be
    // enough.
    if (item->mVisible && item->mRow == row) return item;
  }
  return nullptr;
}

// Hidden items count too, but children of collapsed ones do not.
int TreeItem::countItems() const {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  int count = 0;
  for (const TreeItem* item = this; item; item = item->nextVisibleItem()) ++count;
  return count;
}

void TreeItem::findByText(std::vector<TreeItem*>& out, const std::string& text) {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  if (mText == text) out.push_back(this);
  for (TreeItem* child : mChildren) child->findByText(out, text);
}

// This item's own y and row are taken as correct. From y 40, row 2 and height 20 the next item
// gets y 60 and row 3; a hidden item takes no space and no number.
void TreeItem::layoutRows() {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  const TreeItem* previous = this;
  for (TreeItem* item = nextVisibleItem(); item; item = item->nextVisibleItem()) {
    if (previous->mVisible) {
      item->mY = previous->mY + previous->getHeight();
      item->mRow = previous->mRow + 1;
    } else {
      item->mY = previous->mY;
      item->mRow = previous->mRow;
    }
    previous = item;
  }
  mOwner->rowsChanged();
}

void TreeItem::setExpanded(bool expanded, bool byClick, int extra) {
  (void)byClick;
  (void)extra;
  boost::recursive_mutex::scoped_lock lock(mMutex);
  if (mExpanded == expanded) return;
  mExpanded = expanded;
  layoutRows();
}

// Takes no lock itself, so the caller must hold it. Children's virtual setExpanded is not called.
void TreeItem::setExpandedFlags(bool expanded) {
  mExpanded = expanded;
  for (TreeItem* child : mChildren) child->setExpandedFlags(expanded);
}

// One pass after all flags are set gives the rows that a pass per item would.
void TreeItem::setExpandedRecursive(bool expanded) {
  boost::recursive_mutex::scoped_lock lock(mMutex);
  setExpandedFlags(expanded);
  layoutRows();
}

void TreeItem::mousePressEvent(int button, int x, int y, bool additive) {
  (void)button;
  (void)y;
  // At depth 1 with indent 22 the arrow column spans x 26 to 48: x 30 gives 4 and toggles the
  // item, x 20 gives -6 and goes on to selection.
  const int intoArrowColumn = x - kArrowColumnStart - mDepth * mIndent;
  // A press on a row being edited only commits the text; it neither toggles nor selects.
  if (mEditing) {
    commitEdit();
  } else if (intoArrowColumn >= 0 && intoArrowColumn <= mIndent && mExpandable) {
    setExpanded(!mExpanded, true, 0);
  } else if (mSelected && additive) {
    mOwner->deselectItem(this);
  } else {
    mOwner->selectItem(this, additive, false);
  }
  mOwner->redraw();
}

void TreeItem::mouseDoubleClickEvent(int x, int y) {
  (void)x;
  (void)y;
  if (mExpandable) setExpanded(!mExpanded, false, 0);
}

// With x 0, depth 1 and indent 22 the arrow column starts at 22, the icon column at 44 and the
// text at 71. The returned width includes the indent.
int TreeItem::drawItem(int x, int y, int width, int height, bool drawArrow) {
  const int left = x;
  x += mDepth * mIndent;
  Png* arrow = mExpanded ? mExpandedImage : mCollapsedImage;
  if (mExpandable && drawArrow && arrow) {
    arrow->drawAt(x + (mIndent - arrow->getWidth()) / 2, y + (height - arrow->getHeight()) / 2);
  }
  x += mIndent;
  if (mIcon) {
    mIcon->drawAt(x + (mIndent - mIcon->getWidth()) / 2 + mIconOffset.x,
                  y + (height - mIcon->getHeight()) / 2 + mIconOffset.y);
  }
  const int textX = x + mIndent + kTextGap;
  if (mEditing && mEditor) {
    const int editorY = y + (height - mEditor->getHeight()) / 2;
    mEditor->setPosition(textX, editorY, false);
    mEditor->resize(std::min(width - textX - kEditorRightMargin, kEditorMaximumWidth), mEditor->getHeight());
    // An editor drawn above the top edge does not count as placed, so cancelEditIfNotPlaced ends
    // that edit.
    if (editorY >= 0) mEditorPlaced = true;
    return textX - left + mEditor->getWidth();
  }
  Font* font = mOwner->getFont();
  if (mText.empty() || !font) return textX - left;
  const int textY = y + (height - font->getSize()) / 2;
  // A disabled row keeps its own colour even when selected.
  const uint32_t color = mSelected && mEnabled ? kSelectedTextColor : mTextColor;
  font->drawTextWithShadow(textX, textY, mText, redOf(color), greenOf(color), blueOf(color));
  return textX - left + font->getTextWidth(mText);
}

void TreeItem::beginEdit() {
  if (!mEditable || mEditing) return;
  mEditor = mOwner->makeEditor();
  // The placeholder text opens as an empty field, so the user need not delete it first.
  mEditor->setText(mText == "Untitled" ? std::string() : mText);
  mEditor->setPosition(0, 0, false);
  mEditor->adjustSize();
  mEditor->resize(kEditorMaximumWidth, mEditor->getHeight());
  mEditor->setEditing(true);
  mEditing = true;
  try {
    mOwner->setEditedItem(this);
  } catch (const ErrorValue&) {
    // The refused edit leaves nothing behind; the other item edits on.
    destroyEditor();
    throw;
  }
  // The keyboard is taken only once the owner has accepted the edit, so a refusal leaves the other
  // editor's focus alone.
  mOwner->grabKeyboard();
}

void TreeItem::commitEdit() {
  if (!mEditing) return;
  // The text must be read before destroyEditor deletes the field that holds it.
  mText = mEditor->getText();
  mOwner->releaseKeyboard();
  destroyEditor();
  if (mOwner->getEditedItem() == this) mOwner->setEditedItem(nullptr);
}

// Ends the edit like commitEdit but leaves mText as it was.
void TreeItem::cancelEdit() {
  if (!mEditing) return;
  mOwner->releaseKeyboard();
  destroyEditor();
  if (mOwner->getEditedItem() == this) mOwner->setEditedItem(nullptr);
}

void TreeItem::destroyEditor() {
  delete mEditor;
  mEditor = nullptr;
  mEditing = false;
  mEditorPlaced = false;
}

void TreeItem::cancelEditIfNotPlaced() {
  if (mEditing && !mEditorPlaced) cancelEdit();
}

}  // namespace Gui
