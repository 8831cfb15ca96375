#pragma once

#include <cstdint>
#include <string>

#include <boost/signals2/signal.hpp>

namespace Gui {

class Menu;

// One entry of a menu; `activated` fires when the user chooses it.
class MenuItem {
 public:
  MenuItem(Menu* menu, std::string text);
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;
  virtual ~MenuItem();

  virtual void setEnabled(bool enabled) = 0;
  virtual void setText(const std::string& text) = 0;
  // Null where the entry cannot hold a submenu (separators).
  virtual Menu* createSubmenu() = 0;

  Menu* getMenu() const { return mMenu; }
  // Marks this entry and every entry up the chain of parent items: a
  // submenu below them was opened (or closed, with false) by a click.
  void setDescendantOpen(bool open);
  bool isDescendantOpen() const { return mDescendantOpen; }

  // "ctrl + ", "shift + " and "alt + " for the modifier bits that are set,
  // always in that order, then the shortcut.
  static std::string shortcutText(const std::string& shortcut, int modifiers);

  // The text colour of a disabled entry.
  static constexpr uint32_t kDisabledTextColor = 0x78787800;

  boost::signals2::signal<void()> activated;

 protected:
  Menu* mMenu;
  std::string mText;
  bool mDescendantOpen = false;
};

}  // namespace Gui
