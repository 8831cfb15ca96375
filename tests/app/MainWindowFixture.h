#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace Gui {
class ApplicationWindows;
}

namespace LMR {
class MainWindow;
}

namespace TestSupport {
class TemporaryFolder;
}

// The application's main window on the test process's private X server,
// with HOME in a fresh folder; initGui is left to the test.
class MainWindowFixture : public ::testing::Test {
 protected:
  MainWindowFixture();
  ~MainWindowFixture() override;
  void SetUp() override;
  void TearDown() override;
  // The window SetUp makes.
  virtual std::unique_ptr<LMR::MainWindow> makeWindow();

  std::unique_ptr<TestSupport::TemporaryFolder> home;
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
};
