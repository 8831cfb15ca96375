#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "gui/Control.h"
#include "gui/TreeItemOwner.h"
#include "gui/Xy.h"

namespace Gui {

class FileLocator;
class Font;
class Png;
class Scrollbar;
class TimerInterface;
class TreeItem;

// The toolkit's tree view: the rows of one root item over alternating
// stripes, scrolled by a vertical scrollbar, with a selection list (Ctrl and
// Shift clicks in multi-selection mode, arrow keys), renaming in place and
// dragging rows out of the tree or into another one. One recursive lock
// guards the tree's state and every item's child list, so scanner threads may
// add items while the GUI thread draws; the scrollbar follows such changes at
// the next draw.
class Tree : public Control, public TreeItemOwner {
 public:
  Tree(Object* parent, int layer);
  ~Tree() override;

  void setSize(int width, int height) override;
  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseDoubleClickEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void mouseWheelEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void drawEvent() override;
  void drawOverlayEvent() override;
  bool showsOverlay() const override;

  // Deletes the old root with its items.
  virtual void setRootItem(TreeItem* root);
  virtual void clear();
  // Whether dragged may be dropped before target (asChild false) or into it.
  virtual bool acceptsDrop(TreeItem* dragged, TreeItem* target, bool asChild);

  TreeItem* getRootItem() const { return mRoot; }
  bool isRootVisible() const;
  void setRootVisible(bool visible);
  void addItem(TreeItem* item);
  TreeItem* addTextItem(const std::string& text);
  TreeItem* addTextItem(const std::string& text, int value);
  TreeItem* addNumberItem(unsigned int number);
  TreeItem* addNumberItem(float number);
  TreeItem* addNumberItem(double number);
  // Items of other trees and items without a parent are ignored.
  void removeItem(TreeItem* item);
  void moveItem(TreeItem* item, TreeItem* newParent, int index);

  // Whether rows may be dragged out of the tree.
  void setDragEnabled(bool enabled) { mDragEnabled = enabled; }
  bool isDragEnabled() const { return mDragEnabled; }
  void setMultiSelection(bool multiSelection) { mMultiSelection = multiSelection; }
  bool isMultiSelection() const { return mMultiSelection; }
  int getSelectionCount() const;
  std::vector<TreeItem*> getSelection() const;
  TreeItem* getLastSelectedItem() const;
  void forEachSelected(const std::function<void(TreeItem*)>& function);
  void selectItem(TreeItem* item, bool additive, bool silent) override;
  void selectByText(const std::string& text, bool additive, bool silent);
  void deselectItem(TreeItem* item) override;
  void clearSelection();
  void ensureItemVisible(TreeItem* item);

  // Scrollbar updates wait until endUpdate.
  void beginUpdate() { mUpdatesSuspended = true; }
  void endUpdate();
  void relayout();
  void updateScrollbar();
  void setRowColors(uint32_t even, uint32_t odd);
  std::vector<TreeItem*> findItemsByText(const std::string& text);
  TreeItem* itemAt(int localX, int localY);
  // Throws ErrorValue when another item is being edited.
  void setEditedItem(TreeItem* item) override;
  TreeItem* getEditedItem() const override { return mEditedItem; }
  TreeItem* getHoveredItem() const { return mHoveredItem; }
  TreeItem* getTopItem() const { return mTopItem; }
  TreeItem* getDraggedItem() const { return mDraggedItem; }
  TreeItem* getDropParent() const { return mDropParent; }
  TreeItem* getDropBefore() const { return mDropBefore; }
  int getAutoScroll() const { return mAutoScroll; }
  Font* getFont() const override { return mFont; }
  // The items' images (arrows of collapsed and expanded items, a task's
  // progress), taken from the window when the tree is made: items are made
  // on scanner threads too, which must not call into a window that may be
  // going away.
  Png* getCollapsedArrowImage() const override { return mCollapsedArrowImage; }
  Png* getExpandedArrowImage() const override { return mExpandedArrowImage; }
  Png* getProgressImage() const { return mProgressImage; }
  Scrollbar* getHorizontalScrollbar() const { return mHorizontalScrollbar.get(); }
  Scrollbar* getVerticalScrollbar() const { return mVerticalScrollbar.get(); }
  TimerInterface* getAutoScrollTimer() const { return mAutoScrollTimer.get(); }

  // Lets target receive this tree's drags; the connections are returned.
  std::pair<boost::signals2::connection, boost::signals2::connection> connectDropTarget(Tree* target);
  std::pair<boost::signals2::connection, boost::signals2::connection> connectDropTarget(FileLocator* target);
  // Drop-target slots: a drag of source's item moved to or was released at
  // the window position (x, y).
  void dragOver(int x, int y, Tree* source, TreeItem* item);
  void dropItems(int x, int y, Tree* source, std::vector<TreeItem*> items);
  // Told by the tree that draws this tree's drag as a preview row: the
  // window rectangle the preview covers.
  void setDropPreview(Tree* target, const Xy<int>& position, const Xy<int>& size);

  // The lock of the tree and of all its items' child lists.
  boost::recursive_mutex& getMutex() const override { return mMutex; }
  // For items: an item and its subtree are going away, so the tree forgets
  // every reference into it (the selection excepted).
  void forgetItemsUnder(const TreeItem* item) override;
  void clearHoveredItem() override { mHoveredItem = nullptr; }
  // For items: the item left its parent's list (it may come back elsewhere).
  void itemUnlinked(const TreeItem* item) override;
  // For items: the item leaves the selection without a signal.
  void dropFromSelection(TreeItem* item) override;
  // For items: rows moved, so the scrollbar follows at the next draw.
  void rowsChanged() override { ++mLayoutGeneration; }
  TextField* makeEditor() override;
  void grabKeyboard() override;
  void releaseKeyboard() override;
  void redraw() override { update(); }

  boost::signals2::signal<void(TreeItem*)> mItemClicked;
  boost::signals2::signal<void(const std::vector<TreeItem*>&)> mSelectionChanged;
  boost::signals2::signal<void(std::vector<TreeItem*>, TreeItem*)> mDragOver;
  boost::signals2::signal<void(std::vector<TreeItem*>, TreeItem*, TreeItem*)> mItemsDropped;
  boost::signals2::signal<void(int, int, Tree*, TreeItem*)> mDragMoved;
  boost::signals2::signal<void(int, int, Tree*, std::vector<TreeItem*>)> mDragReleased;
  boost::signals2::signal<void(TreeItem*)> mItemRenamed;

 private:
  struct AutoScrollToken;
  // Where another tree's drag would drop: found, and the row the preview
  // follows (null: above the first row).
  struct DropSearch {
    bool found = false;
    TreeItem* after = nullptr;
  };

  void onScroll();
  void onAutoScrollTimer();
  // The row at content y, out receiving the position inside it; walks from
  // the top row where that is nearer than the root.
  TreeItem* rowAt(int x, int contentY, Xy<int>* out);
  TreeItem* findTopItem();
  TreeItem* startItem();
  void drawStripes(TreeItem* start, int firstY, int bottom) const;
  void drawRows(TreeItem* start, int x, int y, int width, int bottom);
  int drawPreview(int x, int top, int width, int height);
  // Sets mDropParent and mDropBefore.
  DropSearch findDropPosition(TreeItem* start, int y, int bottom, int pointerY);
  DropSearch decidedBy(TreeItem* parent, TreeItem* dragged);
  DropSearch dropInto(TreeItem* row, TreeItem* dragged);
  DropSearch dropBeside(TreeItem* row, TreeItem* dragged, bool beforeRow);
  void selectRange(TreeItem* clicked);
  void handleKey(KeyEvent& event);
  void handleEditKey(KeyEvent& event);
  void moveSelection(TreeItem* last, TreeItem* target, bool shift);
  void resetPointerState();
  // Announces the dropped items without holding the lock.
  void endDrag(boost::recursive_mutex::scoped_lock& lock);
  bool isInsideRows(int x, int y) const;
  bool isDragOverLive() const;
  bool childTookPress(MouseEvent& event, size_t participantsBefore) const;
  int contentBottom() const;

  Font* mFont;
  Png* mCollapsedArrowImage;
  Png* mExpandedArrowImage;
  Png* mProgressImage;
  std::unique_ptr<Scrollbar> mHorizontalScrollbar;
  std::unique_ptr<Scrollbar> mVerticalScrollbar;
  TreeItem* mTopItem = nullptr;
  TreeItem* mHoveredItem = nullptr;
  TreeItem* mPressedItem = nullptr;
  TreeItem* mEditedItem = nullptr;
  bool mDragEnabled = true;
  bool mButtonDown = false;
  Xy<int> mLastMouse{0, 0};
  Xy<int> mGrabOffset{0, 0};
  TreeItem* mDraggedItem = nullptr;
  Tree* mPreviewTarget = nullptr;
  Xy<int> mPreviewPosition{-1, -1};
  Xy<int> mPreviewSize{0, 0};
  Xy<int> mDragOverPosition{0, 0};
  TreeItem* mDragOverItem = nullptr;
  Tree* mDragOverSource = nullptr;
  TreeItem* mDropParent = nullptr;
  TreeItem* mDropBefore = nullptr;
  mutable boost::recursive_mutex mMutex;
  TreeItem* mRoot = nullptr;
  std::vector<TreeItem*> mSelection;
  bool mMultiSelection = false;
  bool mUpdatesSuspended = false;
  std::unique_ptr<TimerInterface> mAutoScrollTimer;
  std::shared_ptr<AutoScrollToken> mAutoScrollToken;
  int mAutoScroll = 0;
  uint32_t mEvenRowColor = 0x2c2c2cff;
  uint32_t mOddRowColor = 0x313131ff;
  // Counts layout passes (under the lock); the draw compares it with the
  // count its scrollbar range was computed at.
  unsigned mLayoutGeneration = 0;
  unsigned mScrollbarGeneration = 0;
};

}  // namespace Gui
