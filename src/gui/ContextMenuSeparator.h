#pragma once

#include "gui/ContextMenuItem.h"

namespace Gui {

// A thin line between groups of entries of a context menu; never hovered. A
// release on it still closes the menu.
class ContextMenuSeparator : public ContextMenuItem {
 public:
  explicit ContextMenuSeparator(ContextMenuBase* menu);

  Menu* createSubmenu() override { return nullptr; }
  void mouseMoveEvent(MouseEvent& event) override { Object::mouseMoveEvent(event); }
  void mousePressEvent(MouseEvent&) override {}
  void drawEvent() override;
};

}  // namespace Gui
