#pragma once

#include <memory>
#include <string>

namespace Gui {

class Menu;
class MenuItemLinux;
class MouseEvent;
class Object;

// A menu of the main menu as its entries see it: the menu an entry is listed
// in and the object it is drawn in, which makes the entry's drop-down and
// closes the open ones, and that drop-down, which the entry owns, places,
// shows and closes. MenuLinux implements it, so that entries need not know
// the menu.
class MenuLinuxBase {
 public:
  virtual ~MenuLinuxBase() = default;

  // The menu itself, as its entries' bases take it: the menu they are listed
  // in and the object they are drawn in.
  virtual Menu* entryMenu() = 0;
  virtual Object* entryParent() = 0;
  // A hidden drop-down menu under the entry, titled.
  virtual std::unique_ptr<MenuLinuxBase> makeSubmenu(MenuItemLinux* entry, const std::string& title) = 0;
  // Where the menu lies in its parent's coordinates, and whether it shows.
  virtual void placeAt(int x, int y) = 0;
  virtual void showMenu(bool shown) = 0;
  virtual bool isMenuShown() const = 0;
  // Hides the menu unless the event lies in it; true when it is (now)
  // hidden.
  virtual bool closeIfOutside(const MouseEvent& event) = 0;
  // Closes every open drop-down of the whole main menu, from the top.
  virtual void closeAllDropDowns() = 0;
  // Closes the entries' drop-downs, all the way down, and clears their
  // highlights.
  virtual void closeEntries() = 0;
};

}  // namespace Gui
