#pragma once

#include "gui/Object.h"

namespace Gui {
class Png;
}

namespace LMR {

// The decorative strip across the top of the main window: its built-in
// picture with both ends kept and the middle stretched to the width. It
// shows nothing else and takes no input. GUI thread only.
class WindowHeader : public Gui::Object {
 public:
  explicit WindowHeader(Gui::Object* parent);
  ~WindowHeader() override;

  void drawEvent() override;

 private:
  Gui::Png* mBackground = nullptr;
};

}  // namespace LMR
