#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/MenuItem.h"
#include "gui/Object.h"

namespace Gui {

class ContextMenuBase;
class Label;

// An entry of a context menu: chosen by the release that lands on it,
// lighter under the pointer. Its shortcut is only shown.
class ContextMenuItem : public MenuItem, public Object {
 public:
  ContextMenuItem(ContextMenuBase* menu, const std::string& text, const std::string& shortcut, int modifiers);
  ~ContextMenuItem() override;

  void setEnabled(bool enabled) override;
  void setText(const std::string& text) override;
  // A second call replaces the first submenu and deletes it.
  Menu* createSubmenu() override;

  void setSize(int width, int height) override;
  void mouseMoveEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void drawBackgroundEvent() override;

  bool isEnabled() const { return mEnabled; }
  bool isHovered() const { return mHovered; }
  bool isSubmenuOpen() const { return mSubmenuOpen; }
  Menu* getSubmenu() const;
  Label* getLabel() const { return mLabel.get(); }
  Label* getShortcutLabel() const { return mShortcutLabel.get(); }

 private:
  ContextMenuItem* parentEntry() const;

  std::unique_ptr<Label> mLabel;
  std::unique_ptr<Label> mShortcutLabel;
  ContextMenuBase* mOwnerMenu;
  std::unique_ptr<ContextMenuBase> mSubmenu;
  bool mSubmenuOpen = false;
  bool mEnabled = true;
  uint32_t mTextColor = 0;
  int mModifiers;
  std::string mShortcut;
  bool mHovered = false;
};

}  // namespace Gui
