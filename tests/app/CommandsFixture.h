#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gui {
class ApplicationWindows;
class MenuItemLinux;
}  // namespace Gui

namespace LMR {
class MainMenu;
class MainWindow;
}  // namespace LMR

namespace TestSupport {
class TemporaryFolder;
}

// The program's main window as main builds it (initGui, shown at the
// screen's corner, focused) on the test process's private X server, with
// HOME and the look library in fresh folders.
class CommandsFixture : public ::testing::Test {
 protected:
  CommandsFixture();
  ~CommandsFixture() override;
  void SetUp() override;
  void TearDown() override;

  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));
  LMR::MainMenu& menu();
  Gui::MenuItemLinux* item(const std::string& member);
  // What a click on the item does.
  void choose(const std::string& member);
  // Answers the next file chooser: cancels it for an empty path, otherwise
  // types the path into its name field and confirms. The chooser's folder
  // is kept in chooserFolder, the name it proposed in chooserName.
  void answerFileDialog(const std::string& path);
  void answerWhenOpen(const std::string& path, int attempts);
  // A slope edit as the look panel makes it: set, then the finished edit.
  void editSlope(double red);
  double slopeRed();
  // A look file with that red slope, written by a look model of its own.
  std::string writeLook(const std::string& name, double red);
  // Keys through the X server, as xdotool names them.
  void pressKeys(const std::string& keys);
  std::string question();

  std::unique_ptr<TestSupport::TemporaryFolder> home;
  std::unique_ptr<TestSupport::TemporaryFolder> library;
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
  std::string chooserFolder;
  std::string chooserName;
  int choosersAnswered = 0;
};
