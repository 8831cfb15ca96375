#pragma once

#include <string>
#include <vector>

namespace Gui {

class MenuItem;
class Object;

// A list of entries, as the application builds its menus: the main menu's
// strip and its drop-down menus, and the context menus.
class Menu {
 public:
  Menu(Object* ownerWindow, MenuItem* parentItem, std::string title);
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  virtual ~Menu();

  virtual MenuItem* addItem(const std::string& text, const std::string& shortcut, int modifiers) = 0;
  virtual void addSeparator() = 0;
  virtual void clear() = 0;
  virtual void grabChanged(bool grabbed) { (void)grabbed; }

  Object* getOwnerWindow() const { return mOwnerWindow; }
  // Null for a top-level menu; a submenu's entry otherwise.
  MenuItem* getParentItem() const { return mParentItem; }
  const std::string& getTitle() const { return mTitle; }

 protected:
  // Places the entries one below the other and gives them all the widest
  // one's width; the menu takes that width and the sum of their heights.
  static void stackItems(Object& menu, const std::vector<Object*>& items);

  Object* mOwnerWindow;
  MenuItem* mParentItem;
  std::string mTitle;
};

}  // namespace Gui
