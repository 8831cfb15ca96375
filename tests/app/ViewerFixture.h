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

  std::unique_ptr<TestSupport::TemporaryFolder> home;
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
  std::unique_ptr<LMR::Viewer> viewer;
  std::string windowId;
};

// Interleaved 16-bit RGB of a texture read back with glGetTexImage.
std::vector<uint16_t> readBack(sefra::Texture& texture);
