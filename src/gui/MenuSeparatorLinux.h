#pragma once

#include "gui/MenuItemLinux.h"

namespace Gui {

// A thin line between groups of entries of a drop-down menu; it takes no
// part in hover or clicks.
class MenuSeparatorLinux : public MenuItemLinux {
 public:
  explicit MenuSeparatorLinux(MenuLinuxBase* menu);

  Menu* createSubmenu() override { return nullptr; }
  bool isSelectable() const override { return false; }
  void mouseMoveEvent(MouseEvent&) override {}
  void mousePressEvent(MouseEvent&) override {}
  void drawEvent() override;
};

}  // namespace Gui
