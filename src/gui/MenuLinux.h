#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Menu.h"
#include "gui/MenuLinuxBase.h"
#include "gui/Object.h"

namespace Gui {

class KeyEvent;
class MenuItemLinux;
class MouseEvent;

// The main menu drawn by the toolkit: a top-level menu lays its entries out
// in a row on the menu bar; a drop-down menu (one with a parent item) lays
// them out in a column, is hidden until opened and draws its own box.
// While one of its drop-downs is open the top-level menu holds the window's
// keyboard: Up and Down walk the entries, Right and Left go into and out of
// cascades and across the bar, Return chooses, Escape closes the innermost
// menu; any other key goes to the entries as a shortcut.
class MenuLinux : public Menu, public Object, public MenuLinuxBase {
 public:
  // A top-level menu on layer 1000 of the parent.
  MenuLinux(Object* parent, Object* window);
  // A hidden drop-down menu under its entry.
  MenuLinux(MenuItemLinux* parentItem, const std::string& title);
  ~MenuLinux() override;

  MenuItem* addItem(const std::string& text, const std::string& shortcut, int modifiers) override;
  void addSeparator() override;
  void clear() override;

  void mousePressEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void drawEvent() override;

  Menu* entryMenu() override { return this; }
  Object* entryParent() override { return this; }
  std::unique_ptr<MenuLinuxBase> makeSubmenu(MenuItemLinux* entry, const std::string& title) override;
  void placeAt(int x, int y) override { setPosition(x, y, false); }
  void showMenu(bool shown) override { setVisible(shown); }
  bool isMenuShown() const override { return isVisible(); }
  void closeAllDropDowns() override { topLevel()->closeDropDowns(); }
  void closeEntries() override;

  MenuLinux* topLevel();
  // Closes every open drop-down and gives the keyboard back.
  void closeDropDowns();
  // The entry whose submenu is open, null when none is.
  MenuItemLinux* openEntry() const;
  MenuItemLinux* highlightedEntry() const;
  // Highlights the next selectable entry in that direction, from the
  // highlighted one or from the end; an open cascade of another entry closes.
  void stepHighlight(int step);

  // Hides the menu unless the event lies in it; true when it is (now)
  // hidden.
  bool closeIfOutside(const MouseEvent& event) override;
  bool isDropDown() const { return mParentItem != nullptr; }
  MenuItemLinux* getParentEntry() const;
  const std::vector<std::unique_ptr<MenuItemLinux>>& getItems() const { return mItems; }

 private:
  void append(std::unique_ptr<MenuItemLinux> item);
  // Whether the event lies on the visible menu or its open drop-downs.
  bool covers(const MouseEvent& event) const;
  void layoutItems();
  void navigate(std::uint8_t key);
  void openNeighbour(MenuItemLinux* open, int step);
  void syncKeyboardGrab();

  std::vector<std::unique_ptr<MenuItemLinux>> mItems;
  bool mKeyboardGrabbed = false;
};

}  // namespace Gui
