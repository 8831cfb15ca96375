#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace Gui {
class ApplicationWindows;
}
namespace GuiComponents {
class TextureImage;
}
namespace sefra {
class Texture;
}
namespace LMR {
class MainWindow;
class Viewer;
}  // namespace LMR

// The window as ImageMagick's import reads it from the X server, 8-bit RGB.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  int at(int x, int y, int channel) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + channel]; }
};

// The X window of that title, empty when there is none (yet).
std::string findXWindow(const std::string& title);
// Imports the X window into path (a PNG), also kept in LUMORA_SCREENSHOT_DIR
// when that names a folder; empty when it cannot be read.
Screenshot importXWindow(const std::string& windowId, const std::string& path);

// The application's main window shown on the test process's private X
// server, with the application viewer inside it (800 x 450 at the window's
// top-left corner). HOME is a fresh folder.
class ViewerFixture : public ::testing::Test {
 protected:
  ViewerFixture();
  ~ViewerFixture() override;
  void SetUp() override;
  void TearDown() override;

  // Runs loop passes until the condition holds; false after the limit.
  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Pushes a frame of interleaved 16-bit RGB through the frame pipeline and
  // waits until the viewer shows it.
  std::shared_ptr<GuiComponents::TextureImage> show(const std::vector<uint16_t>& rgb, int width, int height);
  std::string xWindowId();
  // Draws twice, then imports the window; the picture is kept as name.png
  // in LUMORA_SCREENSHOT_DIR when that names a folder.
  Screenshot shoot(const std::string& name);

  std::unique_ptr<TestSupport::TemporaryFolder> home;
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
  std::unique_ptr<LMR::Viewer> viewer;
  std::string windowId;
};

