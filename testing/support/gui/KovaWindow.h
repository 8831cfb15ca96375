#pragma once

#include "gui/WithKovaResources.h"

namespace GuiTest {

// Test windows answer the resource getters as the application's main window
// does.
template <typename Base>
using WithKovaResources = Gui::WithKovaResources<Base>;

}  // namespace GuiTest
