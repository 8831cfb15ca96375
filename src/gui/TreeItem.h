#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <boost/signals2/trackable.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "gui/Xy.h"

namespace Gui {

class Png;
class TextField;
class TreeItemOwner;

// One row of a Tree: a text with an optional icon, an expand arrow and owned
// children. Items are not Objects: the tree draws them and hands them its
// pointer events. Display order is pre-order: an item, then its children when
// it is expanded. Child lists are guarded by the lock all items of one tree
// share with the tree, so folder scanners may add and remove children from
// worker threads while the GUI thread lays out and draws; everything else is
// GUI-thread only.
class TreeItem : public boost::signals2::trackable {
 public:
  // The text of selected rows.
  static constexpr uint32_t kSelectedTextColor = 0x0097f2ff;

  explicit TreeItem(TreeItemOwner* tree);
  TreeItem(const TreeItem&) = delete;
  TreeItem& operator=(const TreeItem&) = delete;
  // Deletes the children and leaves the tree's selection; does not unlink
  // itself from its parent (Tree::removeItem or the parent's
  // removeAllChildren do).
  virtual ~TreeItem();

  // Draws the row at (x, y) in tree coordinates; returns the width used.
  virtual int drawItem(int x, int y, int width, int height, bool drawArrow);
  // byClick is true for a click on the arrow; extra is for derived items.
  virtual void setExpanded(bool expanded, bool byClick, int extra);
  virtual void setExpandedRecursive(bool expanded);
  // x and y relative to the tree's top-left corner.
  virtual void mousePressEvent(int button, int x, int y, bool additive);
  virtual void mouseDoubleClickEvent(int x, int y);
  virtual void hoverEnterEvent() { mHovered = true; }
  virtual void hoverMoveEvent(int x, int y) { (void)x, (void)y; }
  virtual void hoverLeaveEvent() { mHovered = false; }
  virtual int getHeight() const { return mHeight; }
  // An item that decides where dropped children go answers true and names
  // the child a dragged item would be inserted before (null: at the end).
  virtual bool decidesDropPosition() const { return false; }
  virtual TreeItem* getDropPosition(TreeItem* dragged) { (void)dragged; return nullptr; }
  // Index -1, or one not below the child count, appends.
  virtual void addChild(TreeItem* item, int index);
  // Unlinks without deleting; false when it is no child of this item.
  virtual bool removeChild(TreeItem* item);
  virtual void beginEdit();
  virtual void commitEdit();
  virtual void cancelEdit();

  std::string getText() const { return mText; }
  void setText(const std::string& text) { mText = text; }
  int getValue() const { return mValue; }
  void setValue(int value) { mValue = value; }
  void setIcon(Png* icon, Xy<int> offset);
  Png* getIcon() const { return mIcon; }
  bool isExpandable() const { return mExpandable; }
  void setExpandable(bool expandable) { mExpandable = expandable; }
  bool isExpanded() const { return mExpanded; }
  bool isSelected() const { return mSelected; }
  // The flag only; the tree keeps the selection list.
  void setSelected(bool selected) { mSelected = selected; }
  bool isVisible() const { return mVisible; }
  void setVisible(bool visible);
  bool isEnabled() const { return mEnabled; }
  void setEnabled(bool enabled);
  bool isDraggable() const { return mDraggable; }
  void setDraggable(bool draggable) { mDraggable = draggable; }
  bool isDragged() const { return mDragged; }
  void setDragged(bool dragged);
  bool isHovered() const { return mHovered; }
  bool isEditing() const { return mEditing; }
  bool isEditable() const { return mEditable; }
  void setEditable(bool editable) { mEditable = editable; }
  uint32_t getTextColor() const { return mTextColor; }
  void setTextColor(uint32_t color) { mTextColor = color; }

  int getY() const { return mY; }
  int getRow() const { return mRow; }
  int getDepth() const { return mDepth; }
  int getIndent() const { return mIndent; }
  // Renumbers every descendant: a child lies one level deeper.
  void setDepth(int depth);

  bool belongsTo(const TreeItemOwner* tree) const { return mOwner == tree; }
  TreeItem* getParentItem() const { return mParent; }
  void setParentItem(TreeItem* parent) { mParent = parent; }
  int getChildCount() const;
  // Null when the index is out of range.
  TreeItem* getChild(int index) const;
  // The children in display order; hold getMutex() while using the list.
  const std::list<TreeItem*>& getChildren() const { return mChildren; }
  boost::recursive_mutex& getMutex() const { return mMutex; }
  // Null when not editing.
  TextField* getEditor() const { return mEditor; }

  // Deletes the children; they are unlinked under the lock and deleted after
  // it is released, so that a child's destructor may wait for a worker that
  // needs the lock (unless the caller itself holds it).
  void removeAllChildren();

  // Display-order navigation; null past either end.
  TreeItem* nextVisibleItem() const;
  // The item after child's subtree; null when child is no child of this item.
  TreeItem* itemAfterChild(const TreeItem* child) const;
  // The previous item; for a first child its parent, null when that parent
  // is hidden.
  TreeItem* itemAbove() const;
  TreeItem* lastDescendant() const;
  // From this item on, skipping hidden items, the row that content y falls
  // into; out receives (x, y inside the row). Null past the last row.
  TreeItem* itemAtY(int x, int y, Xy<int>* out);
  TreeItem* findRow(int row);
  int countItems() const;
  // This item and every descendant, collapsed or not, whose text equals.
  void findByText(std::vector<TreeItem*>& out, const std::string& text);

  // Row geometry of everything after this item in display order, each item
  // placed below the one before it. Takes the lock.
  void layoutRows();

  // Used by the tree's draw pass to find edits whose row left the view.
  void clearEditorPlaced() { mEditorPlaced = false; }
  void cancelEditIfNotPlaced();

 protected:
  // The tree, as what the item uses of it.
  TreeItemOwner* mOwner;
  int mY = 0;
  int mHeight = 20;
  int mRow = 0;
  int mDepth = 0;
  int mIndent = 22;
  TreeItem* mParent = nullptr;
  bool mExpandable = false;
  bool mExpanded = false;
  bool mEditable = true;
  bool mEditing = false;
  bool mEditorPlaced = false;
  TextField* mEditor = nullptr;
  bool mVisible = true;
  bool mSelected = false;
  bool mHovered = false;
  bool mDraggable = true;
  bool mDragged = false;
  bool mEnabled = true;
  Png* mCollapsedImage;
  Png* mExpandedImage;
  std::string mText;
  int mValue = 0;
  uint32_t mTextColor = 0xffffffff;
  Png* mIcon = nullptr;
  Xy<int> mIconOffset{0, 0};
  boost::recursive_mutex& mMutex;
  bool mRemovingChildren = false;

 private:
  // Where this item sits in its parent's list, for constant-time sibling
  // steps through long lists.
  std::list<TreeItem*>::iterator mPlace;
  bool mLinked = false;
  std::list<TreeItem*> mChildren;

  TreeItem* nextSibling() const;
  TreeItem* previousSibling() const;
  void setExpandedFlags(bool expanded);
  void destroyEditor();
};

}  // namespace Gui
