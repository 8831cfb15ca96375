#pragma once

#include <string>

#include "support/gui/WidgetFixture.h"

namespace GuiTest {

// The window as ImageMagick's import reads it from the X server into the
// PNG file at path, RGB; empty when import fails.
Screen importWindow(const std::string& windowId, int width, int height, const std::string& path);

}  // namespace GuiTest
