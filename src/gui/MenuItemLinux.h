#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/MenuItem.h"
#include "gui/Object.h"

namespace Gui {

class Label;
class MenuLinux;
class MenuLinuxBase;

// An entry of the main menu. In a drop-down menu it highlights under the
// pointer, opens its cascade on hover and shows its shortcut right-aligned;
// in the top-level row it opens and closes its drop-down by click. Its
// shortcut fires from any key press that reaches the menu, also while the
// drop-down that holds it is closed.
class MenuItemLinux : public MenuItem, public Object {
 public:
  MenuItemLinux(MenuLinuxBase* menu, const std::string& text, const std::string& shortcut, int modifiers);
  ~MenuItemLinux() override;

  void setEnabled(bool enabled) override;
  void setText(const std::string& text) override;
  Menu* createSubmenu() override;

  void setSize(int width, int height) override;
  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void drawEvent() override;

  bool isEnabled() const { return mEnabled; }
  // Whether keyboard navigation stops on the entry.
  virtual bool isSelectable() const { return mEnabled; }
  bool isHighlighted() const { return mHighlighted; }
  void setHighlighted(bool highlighted);
  void openSubmenu();
  // Also closes the cascades below and clears their highlights.
  void closeSubmenu();
  // What a click on a plain entry does: every drop-down of the menu closes,
  // then activated fires.
  void choose();
  bool isSubmenuOpen() const { return mSubmenuOpen; }
  MenuLinux* getSubmenu() const { return mSubmenu ? mDropDown : nullptr; }
  Label* getLabel() const { return mLabel.get(); }
  // Null unless the entry shows a shortcut.
  Label* getShortcutLabel() const { return mShortcutLabel.get(); }

  // The text colour of the entry under the pointer.
  static constexpr uint32_t kHighlightTextColor = 0x0496f200;

 protected:
  bool isInDropDown() const;
  // The entry whose drop-down holds this one's menu; null on the bar.
  MenuItemLinux* parentEntry() const;

 private:
  // A drop-down tells its entry that it is the entry's submenu.
  friend class MenuLinux;

  void toggleSubmenu();
  bool matchesShortcut(const KeyEvent& event) const;

  std::unique_ptr<Label> mLabel;
  std::unique_ptr<Label> mShortcutLabel;
  MenuLinuxBase* mOwnerMenu;
  std::unique_ptr<MenuLinuxBase> mSubmenu;
  // The same drop-down, as the menus above the entry use it.
  MenuLinux* mDropDown = nullptr;
  bool mSubmenuOpen = false;
  bool mHighlighted = false;
  bool mEnabled = true;
  uint32_t mTextColor = 0;
  int mModifiers;
  std::string mShortcut;
};

}  // namespace Gui
