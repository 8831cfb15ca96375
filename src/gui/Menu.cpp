/*
 * Holds what menus share and lays out their entries in two passes, since the common width is known
 * only after the first. Entries of 50x20 and 80x20 make a menu of 80x40.
 */
#include "gui/Menu.h"

#include <algorithm>
#include <utility>

#include "gui/Object.h"

namespace Gui {

Menu::Menu(Object* ownerWindow, MenuItem* parentItem, std::string title)
    : mOwnerWindow(ownerWindow), mParentItem(parentItem), mTitle(std::move(title)) {}

Menu::~Menu() = default;

void Menu::stackItems(Object& menu, const std::vector<Object*>& items) {
  int y = 0;
  int width = 0;
  for (Object* item : items) {
    item->setPosition(0, y, false);
    y += item->getHeight();
    width = std::max(width, item->getWidth());
  }
  for (Object* item : items) item->resize(width, item->getHeight());
  menu.resize(width, y);
}

}  // namespace Gui
