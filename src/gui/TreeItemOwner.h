#pragma once

#include <boost/thread/recursive_mutex.hpp>

namespace Gui {

class Font;
class Object;
class Png;
class Tree;
class TreeItem;

// The tree as its items see it: the lock they share with it, the arrows and
// the font they draw with, the object their editor lives in, and the
// bookkeeping of hovering, selection, editing and layout they keep it told
// of. The tree implements it, so that items, which the tree holds, need not
// know the tree.
class TreeItemOwner {
 public:
  virtual Tree* asTree() = 0;
  virtual Object* asObject() = 0;

  virtual boost::recursive_mutex& getMutex() const = 0;
  virtual Png* getCollapsedArrowImage() const = 0;
  virtual Png* getExpandedArrowImage() const = 0;
  virtual Font* getFont() const = 0;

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
