#pragma once

#include <memory>
#include <string>

namespace Gui {

class ContextMenuItem;
class Menu;
class Object;

// A context menu as its entries see it: the menu an entry is listed in and
// the object it is drawn in, which makes the entry's submenu, and that
// submenu, which the entry owns, places and shows. ContextMenu implements it,
// so that entries need not know the menu.
class ContextMenuBase {
 public:
  virtual ~ContextMenuBase() = default;

  // The menu itself, as its entries' bases take it: the menu they are listed
  // in and the object they are drawn in.
  virtual Menu* entryMenu() = 0;
  virtual Object* entryParent() = 0;
  // A hidden submenu of the entry, titled.
  virtual std::unique_ptr<ContextMenuBase> makeSubmenu(ContextMenuItem* entry, const std::string& title) = 0;
  // Where the menu lies in its parent's coordinates, and whether it shows.
  virtual void placeAt(int x, int y) = 0;
  virtual void showMenu(bool shown) = 0;
  virtual bool isMenuShown() const = 0;
};

}  // namespace Gui
