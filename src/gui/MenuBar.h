#pragma once

#include "gui/Object.h"

namespace Gui {

// The strip behind the main menu's top-level entries.
class MenuBar : public Object {
 public:
  MenuBar(Object* parent, int layer);
  ~MenuBar() override;

  void drawEvent() override;
};

}  // namespace Gui
