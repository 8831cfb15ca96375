/*
 * Creates a control's tooltip on demand, updates it in place, and deletes it on empty text or
 * destruction.
 */
#include "gui/Control.h"

#include "gui/Tooltip.h"

namespace Gui {

Control::Control(Object* parent, int layer) : Object(parent, layer) { mName = "Control"; }

Control::~Control() { delete mTooltip; }

void Control::setToolTip(const std::string& text, double delaySeconds) {
  if (text.empty()) {
    delete mTooltip;
    // Without this the destructor would delete the tooltip twice.
    mTooltip = nullptr;
    return;
  }
  if (!mTooltip) mTooltip = new Tooltip(this);
  mTooltip->setText(text);
  mTooltip->setDelay(delaySeconds);
}

}  // namespace Gui
