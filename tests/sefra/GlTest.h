#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sefra/ContextManager.h"
#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"

// A hidden OpenGL window and a GPU object whose main context is current on
// the test's thread. Skips without an X display.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void* mWindow = nullptr;
  void* mMain = nullptr;
  sefra::OpenGlDeviceContext mDevice;
  std::unique_ptr<sefra::Gpu> mGpu;
  sefra::ContextManager<sefra::OpenGlDeviceContext>* mContexts = nullptr;
};

// The depth of the current context's server and client attribute stacks.
int attribStackDepth();
int clientAttribStackDepth();
