#pragma once

#include <string>

#include "gui/Object.h"

namespace Gui {

class Tooltip;

// Base of the interactive widgets: an Object that may own a tooltip.
class Control : public Object {
 public:
  Control(Object* parent, int layer);
  ~Control() override;

  // An empty text removes the tooltip; otherwise it is made on first use and
  // given the text and the delay in seconds.
  void setToolTip(const std::string& text, double delaySeconds);
  Tooltip* getToolTip() const { return mTooltip; }

 private:
  Tooltip* mTooltip = nullptr;
};

}  // namespace Gui
