/*
 * Builds a column of entries and runs it as a pop-up that owns itself while open. The menu holds
 * its entries, and append lays the column out again after each addition. popup places and shows
 * the menu and takes the grab; a release or Escape then leads to close, which undoes this and
 * deletes the object. A submenu shown through showMenu never sets mOpen, so close leaves it to its
 * entry.
 */
#include "gui/ContextMenu.h"

#include <algorithm>

#include "gui/ContextMenuItem.h"
#include "gui/ContextMenuSeparator.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/Window.h"

namespace Gui {

ContextMenu::ContextMenu(Object* parent)
    : Menu(parent, nullptr, ""), Object(parent, 1000), mFrameImage(mWindow->getDropdownListImage()) {
  mName = "Context Menu";
  mVisible = false;
}

ContextMenu::ContextMenu(ContextMenuItem* parentItem, const std::string& title)
    : Menu(parentItem->getMenu()->getOwnerWindow(), parentItem, title),
      Object(parentItem, -1),
      mFrameImage(mWindow->getDropdownListImage()) {
  mName = "Context Menu";
  mVisible = false;
}

// A menu deleted while open must not leave its grab behind.
ContextMenu::~ContextMenu() {
  if (mOpen) mWindow->removeGrab(this);
  clear();
}

MenuItem* ContextMenu::addItem(const std::string& text, const std::string& shortcut, int modifiers) {
  append(std::make_unique<ContextMenuItem>(this, text, shortcut, modifiers));
  // The menu keeps ownership; the pointer is good until clear or the menu's end.
  return mItems.back().get();
}

std::unique_ptr<ContextMenuBase> ContextMenu::makeSubmenu(ContextMenuItem* entry, const std::string& title) {
  return std::make_unique<ContextMenu>(entry, title);
}

void ContextMenu::addSeparator() { append(std::make_unique<ContextMenuSeparator>(this)); }

void ContextMenu::append(std::unique_ptr<ContextMenuItem> item) {
  mItems.push_back(std::move(item));
  std::vector<Object*> column;
  for (const auto& entry : mItems) column.push_back(entry.get());
  stackItems(*this, column);
}

void ContextMenu::clear() { mItems.clear(); }

void ContextMenu::popup(int x, int y) {
  if (mOpen) return;
  // The upper bound first, so that a menu larger than the window sticks to
  // the left and top edges.
  const int left = std::max(std::min(x, mWindow->getWidth() - mWidth), 0);
  // In a window 600 high, a menu of 200 asked for at 500 opens at 400; one of 700 gives -100 and
  // is raised to 0.
  const int top = std::max(std::min(y, mWindow->getHeight() - mHeight), 0);
  setPosition(left, top, false);
  setVisible(true);
  mOpen = true;
  mDeleteOnClose = true;
  mWindow->pushGrab(this, kGrabAll);
}

void ContextMenu::close() {
  if (!mOpen) return;
  // Cleared first, so that the destructor below does not remove the grab again.
  mOpen = false;
  setVisible(false);
  mWindow->removeGrab(this);
  update();
  // Must stay the last step: after it neither this method nor its callers may touch the menu.
  if (mDeleteOnClose) delete this;
}

void ContextMenu::mouseReleaseEvent(MouseEvent& event) {
  Object::mouseReleaseEvent(event);
  if (mOpen) close();
}

void ContextMenu::keyPressEvent(KeyEvent& event) {
  Object::keyPressEvent(event);
  if (event.getKey().code == Key::Escape) close();
}

void ContextMenu::drawChildrenEvent() {
  // The entries are drawn first, so that the frame lies over their edges.
  Object::drawChildrenEvent();
  if (!mFrameImage || !mFrameImage->isValid()) return;
  mFrameImage->drawNinePatch(-1, 0, mWidth + 2, mHeight + 1, 0, 0, mFrameImage->getWidth(), mFrameImage->getHeight(),
                             2, 2, 2, 2);
}

}  // namespace Gui
