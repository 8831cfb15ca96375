#pragma once

#include <memory>
#include <string>

namespace Gui {

class ContextMenu;
class ContextMenuItem;
class Menu;
class Object;

// A context menu as its entries see it: the menu an entry lies in, which
// makes the entry's submenu, and that submenu, which the entry owns, places
// and shows. ContextMenu implements it, so that entries need not know the
// menu.
class ContextMenuBase {
 public:
  virtual ~ContextMenuBase() = default;

  virtual ContextMenu* asContextMenu() = 0;
  virtual Menu* asMenu() = 0;
  virtual Object* asObject() = 0;
  // A hidden submenu of the entry, titled.
  virtual std::unique_ptr<ContextMenuBase> makeSubmenu(ContextMenuItem* entry, const std::string& title) = 0;
};

}  // namespace Gui
