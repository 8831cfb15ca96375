#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/Window.h"

#include "support/gui/WithoutResources.h"

namespace sefra {
class Gpu;
}

namespace GuiTest {

// A window without platform: fixed client size, services that do nothing,
// posted functions run at once. Given a GPU object, its objects draw on it.
class TestWindow : public WithoutResources<Gui::Window> {
 public:
  explicit TestWindow(int width = 800, int height = 600, sefra::Gpu* gpu = nullptr)
      : WithoutResources<Gui::Window>(nullptr) {
    mGpu = gpu;
    setSize(width, height);
  }

  void close() override {}
  void hide() override {}
  void show() override {}
  void setTitle(const std::string&) override {}
  Gui::Xy<int> getPosition() const override { return {0, 0}; }
  int getClientWidth() const override { return mWidth; }
  int getClientHeight() const override { return mHeight; }
  Gui::Modifiers getKeyboardModifiers() const override { return modifiers; }
  std::vector<std::string> showFileDialog(const std::string&, bool, const std::string&,
                                          const std::vector<std::string>&, bool, bool,
                                          const std::string&) override {
    return {};
  }
  void hideCursor() override {}
  void showCursor() override {}

  Gui::Modifiers modifiers = 0;
};

}  // namespace GuiTest
