#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/ApplicationWindows.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/WindowWindows.h"
#include "support/TemporaryFolder.h"
#include "support/gui/PrivateDisplay.h"
#include "support/gui/WithoutResources.h"

namespace GuiTest {

// A main window whose closing can be refused.
class DesktopWindow : public WithoutResources<Gui::WindowWindows> {
 public:
  using WithoutResources<Gui::WindowWindows>::WithoutResources;
  bool canClose() override { return allowClose; }
  bool allowClose = true;
};

// Everything that reaches it, as text: "press 0 @10,20 m0", "key 97 'a' s0 m2".
class InputLog : public Gui::Object {
 public:
  explicit InputLog(Gui::Object* parent) : Gui::Object(parent, -1) { mName = "InputLog"; }

  void mousePressEvent(Gui::MouseEvent& event) override {
    mouse("press", event);
    if (onPress) onPress();
  }
  void mouseDoubleClickEvent(Gui::MouseEvent& event) override { mouse("double", event); }
  void mouseReleaseEvent(Gui::MouseEvent& event) override { mouse("release", event); }
  void mouseMoveEvent(Gui::MouseEvent& event) override { mouse("move", event); }
  void mouseWheelEvent(Gui::MouseEvent& event) override {
    mouse("wheel", event);
    entries.back() += " dy" + std::to_string(static_cast<int>(event.getWheelDelta().y));
  }
  void keyPressEvent(Gui::KeyEvent& event) override { key("key", event); }
  void keyReleaseEvent(Gui::KeyEvent& event) override { key("keyup", event); }

  // Entries of one kind ("press", "key", ...).
  std::vector<std::string> of(const std::string& kind) const;
  void clear() { entries.clear(); }

  std::vector<std::string> entries;
  // Run after each press is logged: work the program does in between.
  std::function<void()> onPress;

 private:
  void mouse(const char* kind, Gui::MouseEvent& event);
  void key(const char* kind, Gui::KeyEvent& event);
};

// A toolkit application with its main window on a private X server, HOME in
// a fresh folder so that the settings file is the test's own.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The main window the test runs; one without resources unless overridden.
  virtual std::unique_ptr<DesktopWindow> makeWindow();
  // Runs loop passes until the condition holds; false after the time limit
  // (the X server and other clients deliver asynchronously).
  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));
  // The window's X id as xdotool names it.
  std::string xWindowId();
  // Runs xdotool with the arguments.
  void xdotool(const std::vector<std::string>& arguments);

  std::unique_ptr<TestSupport::TemporaryFolder> mHome;
  std::unique_ptr<Gui::ApplicationWindows> mApplication;
  std::unique_ptr<DesktopWindow> mWindow;
  std::unique_ptr<InputLog> mLog;
  std::string mXWindowId;
};

}  // namespace GuiTest
