/*
 * Lays out a menu's entries, passes mouse and key input to them, and draws the box of a drop-down.
 * The same class serves as the bar and, when it has a parent item, as a drop-down, so many methods
 * branch on isDropDown. The bar takes navigation keys itself and walks down through the open
 * entries to the innermost menu. Which menu is open is not stored: it is read from the visibility
 * of the entries' submenus, and syncKeyboardGrab then brings the window's keyboard grab into line,
 * so it has to run after changes on the bar.
 */
#include "gui/MenuLinux.h"

#include "gui/GreyQuad.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/MenuItemLinux.h"
#include "gui/MenuSeparatorLinux.h"
#include "gui/MouseEvent.h"
#include "gui/Window.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

namespace {

constexpr int kTopLevelHeight = 20;
constexpr int kTopLevelGap = 10;

// The code alone does not identify a key: keyPressEvent tests key.special before it asks here.
bool isNavigationKey(std::uint8_t code) {
  return code == Key::Up || code == Key::Down || code == Key::Left || code == Key::Right || code == Key::Return ||
         code == Key::Escape;
}

// Visible up to the root: a menu on a hidden bar is not on screen.
bool isShown(const Object* object) {
  for (; object; object = object->getParent()) {
    if (!object->isVisible()) return false;
  }
  return true;
}

}  // namespace

MenuLinux::MenuLinux(Object* parent, Object* window) : Menu(window, nullptr, ""), Object(parent, 1000) {
  mName = "Menu";
  resize(10, 2);
}

MenuLinux::MenuLinux(MenuItemLinux* parentItem, const std::string& title)
    : Menu(parentItem->getMenu()->getOwnerWindow(), parentItem, title), Object(parentItem, -1) {
  mName = "Menu";
  // openEntry takes a visible submenu for an open one, so a drop-down has to start hidden.
  mVisible = false;
  parentItem->mDropDown = this;
}

MenuLinux::~MenuLinux() {
  clear();
  // The window was given a pointer to this menu, which must not outlast it.
  if (mKeyboardGrabbed && mWindow) mWindow->removeGrab(this);
}

// The menu keeps ownership; the returned pointer is good until clear or the menu's destruction.
MenuItem* MenuLinux::addItem(const std::string& text, const std::string& shortcut, int modifiers) {
  append(std::make_unique<MenuItemLinux>(this, text, shortcut, modifiers));
  return mItems.back().get();
}

void MenuLinux::addSeparator() { append(std::make_unique<MenuSeparatorLinux>(this)); }

void MenuLinux::append(std::unique_ptr<MenuItemLinux> item) {
  mItems.push_back(std::move(item));
  layoutItems();
}

void MenuLinux::clear() { mItems.clear(); }

void MenuLinux::layoutItems() {
  if (isDropDown()) {
    std::vector<Object*> column;
    for (const auto& item : mItems) column.push_back(item.get());
    stackItems(*this, column);
    return;
  }
  // Each entry is followed by one gap: widths 40 and 60 put the entries at x 10 and 60 and make
  // the bar 130 wide.
  int x = kTopLevelGap;
  for (const auto& item : mItems) {
    item->setPosition(x, 0, false);
    x += item->getWidth() + kTopLevelGap;
  }
  resize(x, kTopLevelHeight);
}

// The cast holds because the drop-down constructor accepts nothing but a MenuItemLinux as parent
// item.
MenuItemLinux* MenuLinux::getParentEntry() const { return static_cast<MenuItemLinux*>(mParentItem); }

// Entries only take part in a press and leave it unaccepted, so that their
// siblings can close their drop-downs. A press on the menu or on one of its
// open drop-downs stops here: it must not also reach the widgets below.
void MenuLinux::mousePressEvent(MouseEvent& event) {
  // Tested before the entries see the press, since they may close the drop-down it landed on and
  // covers would then say no.
  const bool covered = !isDropDown() && covers(event);
  Object::mousePressEvent(event);
  if (covered) event.accept();
  if (!isDropDown()) syncKeyboardGrab();
}

void MenuLinux::keyPressEvent(KeyEvent& event) {
  if (isDropDown()) {
    Object::keyPressEvent(event);
    return;
  }
  // Navigation applies only while a drop-down is open on a visible bar; otherwise the arrows,
  // Return and Escape go to the entries like other keys.
  const KeyRecord key = event.getKey();
  const bool open = openEntry() && isShown(this);
  if (open && key.special && isNavigationKey(key.code)) {
    navigate(key.code);
    event.accept();
  } else {
    Object::keyPressEvent(event);
  }
  syncKeyboardGrab();
  update();
}

std::unique_ptr<MenuLinuxBase> MenuLinux::makeSubmenu(MenuItemLinux* entry, const std::string& title) {
  return std::make_unique<MenuLinux>(entry, title);
}

// Unlike closeDropDowns, this also clears the highlights and leaves the keyboard grab as it is.
void MenuLinux::closeEntries() {
  for (const auto& item : mItems) {
    item->closeSubmenu();
    if (item->isHighlighted()) item->setHighlighted(false);
  }
}

MenuLinux* MenuLinux::topLevel() {
  MenuLinux* menu = this;
  while (menu->isDropDown()) menu = static_cast<MenuLinux*>(menu->getParentEntry()->getMenu());
  return menu;
}

void MenuLinux::closeDropDowns() {
  for (const auto& item : mItems) item->closeSubmenu();
  syncKeyboardGrab();
  update();
}

MenuItemLinux* MenuLinux::openEntry() const {
  for (const auto& item : mItems) {
    if (item->getSubmenu() && item->getSubmenu()->isVisible()) return item.get();
  }
  return nullptr;
}

MenuItemLinux* MenuLinux::highlightedEntry() const {
  for (const auto& item : mItems) {
    if (item->isHighlighted()) return item.get();
  }
  return nullptr;
}

// Tries each entry at most once, wrapping at both ends. With four entries and the first
// highlighted, a step of -1 gives (0 - 1 + 4) % 4 = 3, the last one. With none highlighted it
// starts at the first or the last entry, depending on the direction. If nothing is selectable, the
// highlights stay as they were.
void MenuLinux::stepHighlight(int step) {
  const int count = static_cast<int>(mItems.size());
  int current = -1;
  for (int i = 0; i < count; ++i) {
    if (mItems[i]->isHighlighted()) current = i;
  }
  int next = current;
  for (int tried = 0; tried < count; ++tried) {
    next = next < 0 ? (step > 0 ? 0 : count - 1) : (next + step + count) % count;
    if (mItems[next]->isSelectable()) break;
  }
  if (next < 0 || !mItems[next]->isSelectable()) return;
  for (int i = 0; i < count; ++i) {
    if (i == next) continue;
    if (mItems[i]->isSubmenuOpen()) mItems[i]->closeSubmenu();
    if (mItems[i]->isHighlighted()) mItems[i]->setHighlighted(false);
  }
  mItems[next]->setHighlighted(true);
}

// Needs an open entry, since top is used without a test; keyPressEvent checks that first. The keys
// act on the innermost open menu, while moves across the bar start from top.
void MenuLinux::navigate(std::uint8_t key) {
  MenuItemLinux* top = openEntry();
  MenuLinux* menu = top->getSubmenu();
  while (MenuItemLinux* cascade = menu->openEntry()) menu = cascade->getSubmenu();
  MenuItemLinux* current = menu->highlightedEntry();
  const bool inCascade = menu != top->getSubmenu();
  switch (key) {
    case Key::Escape:
      menu->getParentEntry()->closeSubmenu();
      break;
    case Key::Up:
    case Key::Down:
      menu->stepHighlight(key == Key::Down ? 1 : -1);
      break;
    case Key::Right:
    case Key::Return:
      // Right and Return both enter a submenu. On an entry without one, Return chooses it and
      // Right moves on along the bar.
      if (current && current->isSelectable() && current->getSubmenu()) {
        current->openSubmenu();
        current->getSubmenu()->stepHighlight(1);
      } else if (key == Key::Return) {
        if (current && current->isSelectable()) current->choose();
      } else {
        openNeighbour(top, 1);
      }
      break;
    case Key::Left:
      if (inCascade) {
        menu->getParentEntry()->closeSubmenu();
      } else {
        openNeighbour(top, -1);
      }
      break;
    default:
      break;
  }
}

// The next top-level entry with a drop-down, wrapping round the bar.
void MenuLinux::openNeighbour(MenuItemLinux* open, int step) {
  const int count = static_cast<int>(mItems.size());
  // The search has no end test, so the open entry must be one of this menu's own.
  int index = 0;
  while (mItems[index].get() != open) ++index;
  for (int tried = 1; tried < count; ++tried) {
    // Adding count * count keeps the sum positive before the remainder: with three entries, index
    // 0, step -1 and tried 2 it is (0 - 2 + 9) % 3 = 1. Since tried stays below count, the open
    // entry itself is not a candidate, and it stays open if no other qualifies.
    MenuItemLinux* candidate = mItems[(index + step * tried + count * count) % count].get();
    if (!candidate->isSelectable() || !candidate->getSubmenu()) continue;
    open->closeSubmenu();
    candidate->openSubmenu();
    candidate->getSubmenu()->stepHighlight(1);
    return;
  }
}

void MenuLinux::syncKeyboardGrab() {
  const bool open = openEntry() && isShown(this);
  // Acts on a change only, so that each pushGrab is matched by one removeGrab.
  if (open == mKeyboardGrabbed || !mWindow) return;
  mKeyboardGrabbed = open;
  if (open) {
    mWindow->pushGrab(this, kGrabKeyboard);
  } else {
    mWindow->removeGrab(this);
  }
}

// Drop-downs can lie outside their parent's rectangle, so the open ones are asked in turn; a
// hidden menu ends the search on its branch.
bool MenuLinux::covers(const MouseEvent& event) const {
  if (!mVisible) return false;
  if (event.isInside(this)) return true;
  for (const auto& item : mItems) {
    if (item->getSubmenu() && item->getSubmenu()->covers(event)) return true;
  }
  return false;
}

void MenuLinux::drawEvent() {
  if (!isDropDown()) return;
  sefra::scoped_attrib guard(sefra::kAttribCurrent);
  // Drawn first and shifted by one both ways, so that only a thin dark edge shows beside the box.
  fillGreyQuad(1, 1, mWidth + 1, mHeight + 1, 0);
  fillGreyQuad(0, 0, mWidth, mHeight, 38);
}

bool MenuLinux::closeIfOutside(const MouseEvent& event) {
  if (!mVisible) return true;
  const bool inside = event.isInside(this);
  setVisible(inside);
  update();
  return !inside;
}

}  // namespace Gui
