/*
 * Opens a hidden window, initialises a GPU object on it and loads the GL entry points through
 * GLEW, which needs the context that init leaves current. Each step relies on the one before, so a
 * failed assertion ends the setup at once.
 */
#include "GlTest.h"

#include <GL/glew.h>

#include <cstdlib>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"

void GlTest::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  std::string reason;
  mWindow = Platform::createHiddenGlWindow("sefra test", false, reason);
  ASSERT_NE(mWindow, nullptr) << reason;
  mDevice.setHdc(mWindow);
  mGpu = std::make_unique<sefra::Gpu>();
  ErrorValue result = mGpu->init(mDevice, nullptr, nullptr);
  ASSERT_FALSE(result.isError) << result.message;
  ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
  mContexts = static_cast<sefra::ContextManager<sefra::OpenGlDeviceContext>*>(mGpu->getContextManager(1));
  mMain = mContexts->getRenderingContext(0);
}

void GlTest::TearDown() {
  // TearDown runs even after a skip or a failed setup, so the handles may still be null.
  mGpu.reset();
  if (mMain) {
    Platform::releaseCurrentGlContext();
    Platform::deleteGlContext(mMain);
  }
  if (mWindow) Platform::destroyWindow(mWindow);
}

int attribStackDepth() {
  GLint depth = -1;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  return depth;
}

int clientAttribStackDepth() {
  GLint depth = -1;
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
  return depth;
}

