#pragma once

#include "gui/List.h"

namespace Gui {

class Control;
class DropdownOpener;
class Png;

// The popup list of a drop-down selector or of another control that shows
// a list below itself: a framed list that highlights the row under the
// pointer, moves the highlight with the arrow keys and closes on a click
// outside, Return or Escape. With a drop-down owner it draws on top of the
// window; without one it is an ordinary child.
class DropdownList : public List {
 public:
  // The popup of a drop-down selector, which is its owner control too.
  DropdownList(Object* parent, Control* ownerControl, DropdownOpener* opener, int layer);
  DropdownList(Object* parent, Control* ownerControl, int layer);
  ~DropdownList() override;

  void setSize(int width, int height) override;
  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void drawChildrenEvent() override;
  // The frame is a pixel wider than the list on either side.
  int getShadowReach() const override { return 1; }
  void drawOverlayEvent() override;
  void clear() override;
  void addListItem(TreeItem* item) override;

  int getCurrentIndex() const { return mCurrentIndex; }
  // The widest entry text with its indent, in the list's font.
  int getWidestEntryWidth() const;
  // The width that shows every entry uncut beside the scroll bar.
  int getListWidth() const;
  // Scrolls to the top, then to the selected entry. The keyboard highlight
  // is left where it was.
  void revealSelection();
  Control* getOwnerControl() const { return mOwnerControl; }

 private:
  void moveHighlight(int index);
  void closeFromOutside();

  DropdownOpener* mDropdown;
  Control* mOwnerControl;
  Png* mFrameImage;
  int mCurrentIndex = -1;
};

}  // namespace Gui
