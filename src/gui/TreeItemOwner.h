#pragma once

#include <boost/thread/recursive_mutex.hpp>

namespace Gui {

class Font;
class Png;
class TextField;
class TreeItem;

// The tree as its items see it: the lock they share with it, the arrows and
// the font they draw with, the text field an item is edited in and the
// keyboard it holds meanwhile, redraws, and the bookkeeping of hovering,
// selection, editing and layout they keep it told of. The tree implements
// it, so that items, which the tree holds, need not know the tree.
class TreeItemOwner {
 public:
  virtual boost::recursive_mutex& getMutex() const = 0;
  virtual Png* getCollapsedArrowImage() const = 0;
  virtual Png* getExpandedArrowImage() const = 0;
  virtual Font* getFont() const = 0;

  // A new text field in the tree, for an item's editor (the item owns it).
  virtual TextField* makeEditor() = 0;
  // The window's keyboard goes to the tree while an item is edited, and back.
  virtual void grabKeyboard() = 0;
  virtual void releaseKeyboard() = 0;
  virtual void redraw() = 0;

  virtual void selectItem(TreeItem* item, bool additive, bool silent) = 0;
  virtual void deselectItem(TreeItem* item) = 0;
  virtual void dropFromSelection(TreeItem* item) = 0;
  virtual void setEditedItem(TreeItem* item) = 0;
  virtual TreeItem* getEditedItem() const = 0;
  virtual void forgetItemsUnder(const TreeItem* item) = 0;
  virtual void clearHoveredItem() = 0;
  virtual void itemUnlinked(const TreeItem* item) = 0;
  virtual void rowsChanged() = 0;

 protected:
  ~TreeItemOwner() = default;
};

}  // namespace Gui
