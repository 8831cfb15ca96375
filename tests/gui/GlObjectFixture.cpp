/*
 * Creates the application and root object the OpenGL tests work with, and runs ImageMagick for
 * them.
 */
#include "GlObjectFixture.h"

#include <cstdlib>

#include "support/ExternalProgram.h"
#include "support/gui/PrivateDisplay.h"

namespace GuiTest {

void GlObjectTest::SetUp() {
  std::string reason;
  // GTEST_SKIP returns from here, so after a skip the three pointers stay null and the resets in
  // TearDown do nothing.
  if (!usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  mFolder = std::make_unique<TestSupport::TemporaryFolder>("lumora-gui-gl");
  setenv("HOME", mFolder->path().c_str(), 1);
  mApplication = std::make_unique<Gui::ApplicationWindows>("LumoraTest", nullptr);
  mRoot = std::make_unique<Gui::Object>(mApplication.get());
}

void GlObjectTest::TearDown() {
  // Reverse order of creation: the root was built on the application's pointer, so it goes first.
  mRoot.reset();
  mApplication.reset();
  mFolder.reset();
}

bool convert(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"convert"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return TestSupport::runProgram(command) == 0;
}

}  // namespace GuiTest
