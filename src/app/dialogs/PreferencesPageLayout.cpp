/*
 * Right-aligns a label by its current width, so size it beforehand.
 */
#include "app/dialogs/PreferencesPageLayout.h"

#include "gui/Label.h"

namespace LMR::PreferencesPageLayout {

void placeLabel(Gui::Label& label, int y) { label.setPosition(kLabelRight - label.getWidth(), y, false); }

}  // namespace LMR::PreferencesPageLayout
