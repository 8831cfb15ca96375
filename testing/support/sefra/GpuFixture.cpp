/*
 * Brings up a private X server, a hidden window and a GPU object in that order, and takes the last
 * two down in reverse. The main context is remembered so that further contexts can share its
 * objects. Two helpers copy textures back to memory as 16-bit samples.
 */
#include "support/sefra/GpuFixture.h"

#include <GL/glew.h>

#include <string>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"
#include "sefra/ContextManager.h"
#include "sefra/Texture.h"
#include "support/gui/PrivateDisplay.h"

void GpuFixture::SetUp() {
  // The same private X server as the windowed viewer tests: SDL keeps the
  // display it first connected to for the whole process.
  std::string reason;
  // Skipping returns early, yet TearDown still runs, so it has to cope with null members.
  if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  window = Platform::createHiddenGlWindow("guicomponents test", false, reason);
  ASSERT_NE(window, nullptr) << reason;
  device.setHdc(window);
  gpu = std::make_unique<sefra::Gpu>();
  const ErrorValue result = gpu->init(device, nullptr, nullptr);
  ASSERT_FALSE(result.isError) << result.message;
  // GLEW looks up its functions through the current context, so it follows the GPU object's init.
  ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
  auto* contexts = static_cast<sefra::ContextManager<sefra::OpenGlDeviceContext>*>(gpu->getContextManager(1));
  mainContext = contexts->getRenderingContext(0);
}

void GpuFixture::TearDown() {
  // The GPU object goes first; then the context is released before it is deleted, and the window
  // goes last.
  gpu.reset();
  if (mainContext) {
    Platform::releaseCurrentGlContext();
    Platform::deleteGlContext(mainContext);
  }
  if (window) Platform::destroyWindow(window);
}

void* GpuFixture::makeSharedContext() {
  std::string reason;
  void* context = Platform::createGlContext(window, mainContext, reason);
  EXPECT_NE(context, nullptr) << reason;
  return context;
}

std::vector<uint16_t> readTexture16(sefra::Texture& texture) {
  // Two bytes a sample: 64 bytes make 32.
  std::vector<uint16_t> out(static_cast<size_t>(texture.getSizeInBytes() / 2));
  texture.bind(0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(texture.getTarget(), 0, texture.getExternalFormat().getFormat(), texture.getExternalFormat().getType(),
                out.data());
  texture.unbind();
  return out;
}

std::vector<uint16_t> readTextureRgb16(sefra::Texture& texture) {
  std::vector<uint16_t> out(size_t(texture.getWidth()) * size_t(texture.getHeight()) * 3);
  texture.bind(0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Asking for GL_RGB drops a fourth plane: a 2x2 texture gives 12 samples either way.
  glGetTexImage(texture.getTarget(), 0, GL_RGB, GL_UNSIGNED_SHORT, out.data());
  texture.unbind();
  return out;
}
