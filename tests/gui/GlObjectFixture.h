#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/ApplicationWindows.h"
#include "gui/Object.h"
#include "support/TemporaryFolder.h"

namespace GuiTest {

// A toolkit application on a private X server with its main OpenGL context
// current, and a root object for images and fonts to hang under.
class GlObjectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<TestSupport::TemporaryFolder> mFolder;
  std::unique_ptr<Gui::ApplicationWindows> mApplication;
  std::unique_ptr<Gui::Object> mRoot;
};

// Runs ImageMagick's convert with the arguments; false when it fails.
bool convert(const std::vector<std::string>& arguments);

}  // namespace GuiTest
