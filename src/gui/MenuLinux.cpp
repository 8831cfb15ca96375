#include "gui/MenuLinux.h"

#include <GL/glew.h>

#include "gui/GreyQuad.h"
#include "gui/MenuItemLinux.h"
#include "gui/MenuSeparatorLinux.h"
#include "gui/MouseEvent.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

namespace {

constexpr int kTopLevelHeight = 20;
constexpr int kTopLevelGap = 10;

}  // namespace

MenuLinux::MenuLinux(Object* parent, Object* window) : Menu(window, nullptr, ""), Object(parent, 1000) {
  mName = "Menu";
  resize(10, 2);
}

MenuLinux::MenuLinux(MenuItemLinux* parentItem, const std::string& title)
    : Menu(parentItem->getMenu()->getOwnerWindow(), parentItem, title), Object(parentItem, -1) {
  mName = "Menu";
  mVisible = false;
}

MenuLinux::~MenuLinux() { clear(); }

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
  int x = kTopLevelGap;
  for (const auto& item : mItems) {
    item->setPosition(x, 0, false);
    x += item->getWidth() + kTopLevelGap;
  }
  resize(x, kTopLevelHeight);
}

MenuItemLinux* MenuLinux::getParentEntry() const { return static_cast<MenuItemLinux*>(mParentItem); }

// Entries only take part in a press and leave it unaccepted, so that their
// siblings can close their drop-downs. A press on the menu or on one of its
// open drop-downs stops here: it must not also reach the widgets below.
void MenuLinux::mousePressEvent(MouseEvent& event) {
  const bool covered = !isDropDown() && covers(event);
  Object::mousePressEvent(event);
  if (covered) event.accept();
}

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
  sefra::scoped_attrib guard(GL_CURRENT_BIT);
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
