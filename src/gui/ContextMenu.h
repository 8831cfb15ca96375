#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/ContextMenuBase.h"
#include "gui/Menu.h"
#include "gui/Object.h"
#include "gui/SelfOwned.h"

namespace Gui {

class ContextMenuItem;
class Png;

// A pop-up menu that a widget makes on demand, opens at the pointer and
// forgets: while open it takes all mouse and key input of the window; any
// release (choosing an entry or not) and Escape close it, and closing
// deletes it.
class ContextMenu : public Menu, public Object, public SelfOwned, public ContextMenuBase {
 public:
  // Hidden, on layer 1000 of the parent (the window).
  explicit ContextMenu(Object* parent);
  // A submenu of an entry; it lives and dies with the entry.
  ContextMenu(ContextMenuItem* parentItem, const std::string& title);
  ~ContextMenu() override;

  MenuItem* addItem(const std::string& text, const std::string& shortcut, int modifiers) override;
  void addSeparator() override;
  // The frame is a pixel wider than the menu on either side.
  int getShadowReach() const override { return 1; }
  void clear() override;

  // Opens the menu with its top-left corner at (x, y) relative to its
  // parent, kept inside the window. Nothing while it is open.
  void popup(int x, int y);
  // Hides the menu, ends its grab and deletes it. Nothing unless open.
  void close();
  bool isOpen() const { return mOpen; }
  // While open, until close deletes it.
  bool ownsItself() const override { return mOpen; }
  const std::vector<std::unique_ptr<ContextMenuItem>>& getItems() const { return mItems; }

  Menu* entryMenu() override { return this; }
  Object* entryParent() override { return this; }
  std::unique_ptr<ContextMenuBase> makeSubmenu(ContextMenuItem* entry, const std::string& title) override;
  void placeAt(int x, int y) override { setPosition(x, y, false); }
  void showMenu(bool shown) override { setVisible(shown); }
  bool isMenuShown() const override { return isVisible(); }

  void mouseReleaseEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void drawChildrenEvent() override;

 private:
  void append(std::unique_ptr<ContextMenuItem> item);

  Png* mFrameImage;
  std::vector<std::unique_ptr<ContextMenuItem>> mItems;
  bool mOpen = false;
  bool mDeleteOnClose = true;
};

}  // namespace Gui
