#pragma once

#include <memory>
#include <string>

namespace Gui {

class Menu;
class MenuItemLinux;
class MenuLinux;
class MouseEvent;
class Object;

// A menu of the main menu as its entries see it: the menu an entry lies in,
// which makes the entry's drop-down and closes the open ones, and that
// drop-down, which the entry owns, shows and closes. MenuLinux implements it,
// so that entries need not know the menu.
class MenuLinuxBase {
 public:
  virtual ~MenuLinuxBase() = default;

  virtual MenuLinux* asMenuLinux() = 0;
  virtual Menu* asMenu() = 0;
  virtual Object* asObject() = 0;
  // A hidden drop-down menu under the entry, titled.
  virtual std::unique_ptr<MenuLinuxBase> makeSubmenu(MenuItemLinux* entry, const std::string& title) = 0;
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
