/*
 * Builds a folder, an application and a window for each test, each step relying on the one before,
 * and releases them in reverse.
 */
#include "MainWindowFixture.h"

#include <cstdlib>
#include <string>

#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/Settings.h"
#include "support/TemporaryFolder.h"
#include "support/gui/PrivateDisplay.h"

// Defined here, where the types the header only forward-declares are complete, as the unique_ptr
// members need.
MainWindowFixture::MainWindowFixture() = default;
MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::SetUp() {
  std::string reason;
  // The skip leaves only this function, with all three pointers null, so a derived SetUp must
  // check IsSkipped() before using them.
  if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  home = std::make_unique<TestSupport::TemporaryFolder>("lumora-app-home");
  setenv("HOME", home->path().c_str(), 1);
  application = std::make_unique<Gui::ApplicationWindows>("LumoraAppTest", nullptr);
  // Both browsers on a folder that exists: the start asks for no folders.
  application->getSettings()->setString("FileBrowser.HomeDirectory", home->path());
  application->getSettings()->setString("FileBrowser.LookDirectory", home->path());
  window = makeWindow();
}

std::unique_ptr<LMR::MainWindow> MainWindowFixture::makeWindow() {
  return std::make_unique<LMR::MainWindow>(application.get());
}

void MainWindowFixture::TearDown() {
  // The window holds a raw pointer to the application, so it goes first; after a skip these resets
  // do nothing.
  window.reset();
  application.reset();
  home.reset();
}
