/*
 * Checks how OpenGL contexts are handed out by key, kept to one thread at a time and used for
 * drawing, along with the helpers for errors, point grids and saved state. A worker's context is
 * requested first, then made current by useContext on the thread that is to own it; another thread
 * that tries while it is active gets an error. The drawing tests work in the main context and
 * judge the result by pixels, feedback values or state read back from OpenGL.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "GlTest.h"
#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"
#include "sefra/ContextManager.h"
#include "sefra/GlError.h"
#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"
#include "sefra/PointGrid.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedMatrix.h"

namespace {

// Joins before returning, so message is complete when it is read. The tests take an empty string
// as success.
std::string onOtherThread(const std::function<ErrorValue()>& call) {
  std::string message;
  std::thread([&] { message = call().message; }).join();
  return message;
}

}  // namespace

TEST_F(GlTest, MainContextIsCurrentAndDescribed) {
  EXPECT_EQ(Platform::currentGlContext(), mMain);
  EXPECT_EQ(mGpu->getFrameworkFlags(), 5u);
  // Nothing was current when the main context was made.
  EXPECT_EQ(mContexts->getDeviceContext(0)->getRenderer(), "unknown");
  const std::vector<sefra::OpenGlDeviceContext> devices = mGpu->getOpenGlDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].getRenderer(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  sefra::OpenGlDeviceContext registered;
  EXPECT_FALSE(mGpu->getOpenGlDeviceManager()->getFirstDevice(registered).isError);
  EXPECT_EQ(registered.getHdc(), mWindow);
  EXPECT_FALSE(mContexts->useContext(0).isError);
  // A key without an entry answers with the manager's own device context.
  EXPECT_EQ(mContexts->getDeviceContext(42)->getHdc(), mWindow);
}

TEST_F(GlTest, WorkerContextsAreBoundToTheirFirstThread) {
  const sefra::ContextKey key = 0x1000;
  EXPECT_EQ(mContexts->useContext(key).message,
            "Error using context.\n  - No OpenGL context available for the context thread. Called "
            "sefra::ContextManager::requestContext before?");
  ASSERT_FALSE(mContexts->requestContext(key).isError);
  void* native = mContexts->getRenderingContext(key);
  ASSERT_NE(native, nullptr);
  ASSERT_FALSE(mContexts->requestContext(key).isError);
  EXPECT_EQ(mContexts->getRenderingContext(key), native);
  // Made on the GUI thread, the new context must not stay current there.
  EXPECT_EQ(Platform::currentGlContext(), mMain);
  EXPECT_EQ(mContexts->getDeviceContext(key)->getRenderer(),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  std::atomic<bool> release{false};
  std::atomic<bool> bound{false};
  // Written before bound is set and read only after bound is seen true, so the atomic flag makes
  // it visible to the test thread without a lock. Both calls from the owning thread must add
  // nothing to it.
  std::string firstResult;
  std::thread first([&] {
    firstResult = mContexts->useContext(key).message;
    firstResult += mContexts->useContext(key).message;
    bound = true;
    while (!release) std::this_thread::yield();
  });
  while (!bound) std::this_thread::yield();
  EXPECT_EQ(firstResult, "");
  // The first thread is still spinning with the context current, which is what makes this second
  // thread fail. Only EXPECT checks stand before the join: an ASSERT would return early and
  // destroy a joinable std::thread, which ends the program.
  EXPECT_EQ(onOtherThread([&] { return mContexts->useContext(key); }),
            "Error using context.\n  - Could not activate OpenGL context for the context thread\n  - Rendering "
            "context is already active in another thread");
  EXPECT_EQ(mContexts->useContext(key).message.find("already active in another thread") != std::string::npos, true);
  release = true;
  first.join();

  EXPECT_FALSE(mContexts->releaseContext(key).isError);
  EXPECT_EQ(mContexts->getRenderingContext(key), nullptr);
  // Releasing a key that was never requested is no error, and 0x3000 shows that a context no
  // thread has used can be released too.
  EXPECT_FALSE(mContexts->releaseContext(0x2000).isError);
  ASSERT_FALSE(mContexts->requestContext(0x3000).isError);
  EXPECT_FALSE(mContexts->releaseContext(0x3000).isError);
  EXPECT_EQ(mContexts->getRenderingContext(0x3000), nullptr);
}

TEST_F(GlTest, RequestsNeedAMainContext) {
  sefra::ContextManager<sefra::OpenGlDeviceContext> empty(mGpu.get(), mDevice, mGpu->getOpenGlDeviceManager());
  EXPECT_EQ(empty.requestContext(7).message, "Cannot create context for thread without main context");
  EXPECT_EQ(empty.useContext(7).message, "Error using context.\n  - No main context");
  // An adopted main context is never deleted by the manager.
  sefra::ContextManager<sefra::OpenGlDeviceContext> adopting(mGpu.get(), mDevice, mGpu->getOpenGlDeviceManager());
  EXPECT_FALSE(adopting.init(mMain).isError);
  // Key 0 names the main context; releasing it reports success, yet the adopted context can still
  // be looked up.
  EXPECT_FALSE(adopting.releaseContext(0).isError);
  EXPECT_EQ(adopting.getRenderingContext(0), mMain);
}

TEST_F(GlTest, TextureUploadedByAWorkerIsDrawnByTheGuiThread) {
  const sefra::ContextKey key = 0x4000;
  ASSERT_FALSE(mContexts->requestContext(key).isError);
  GLuint texture = 0;
  std::string workerError;
  std::thread worker([&] {
    ErrorValue used = mContexts->useContext(key);
    if (used.isError) {
      workerError = used.message;
      return;
    }
    const unsigned char pixels[] = {200, 40, 10, 255, 200, 40, 10, 255, 200, 40, 10, 255, 200, 40, 10, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Waits until the upload is done, so the other context can draw with the texture as soon as
    // the thread is joined.
    glFinish();
    workerError = sefra::getGlError(nullptr).message;
  });
  worker.join();
  ASSERT_EQ(workerError, "");

  GLuint target = 0;
  GLuint frameBuffer = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, 8, 8);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 8, 0, 8, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  // target was bound last, for its allocation, so the worker's texture has to be bound here;
  // otherwise the quad would sample the texture it draws into.
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(1, 0);
  glVertex2f(8, 0);
  glTexCoord2f(1, 1);
  glVertex2f(8, 8);
  glTexCoord2f(0, 1);
  glVertex2f(0, 8);
  glEnd();
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 200);
  EXPECT_EQ(pixel[1], 40);
  EXPECT_EQ(pixel[2], 10);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &frameBuffer);
  GLuint textures[] = {texture, target};
  glDeleteTextures(2, textures);
  glDisable(GL_TEXTURE_2D);
  EXPECT_EQ(sefra::getGlError(nullptr).message, "");
}

TEST_F(GlTest, GlErrorsBecomeErrorValues) {
  EXPECT_NO_THROW(sefra::checkGlError());
  glEnable(0x1234);
  uint32_t code = 0;
  // Reading the error also clears it, so checkGlError below meets just the invalid value caused by
  // the width of -1.
  ErrorValue error = sefra::getGlError(&code);
  EXPECT_EQ(error.message, "GL_ERROR: Invalid enum");
  EXPECT_EQ(code, static_cast<uint32_t>(GL_INVALID_ENUM));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, -1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  try {
    sefra::checkGlError();
    FAIL();
  } catch (const ErrorValue& thrown) {
    EXPECT_EQ(thrown.message, "GL_ERROR: Invalid value");
  }
}

TEST_F(GlTest, PointGridDrawsEveryStepthTexelFromAList) {
  sefra::PointGrid grid(mGpu.get());
  // In feedback mode OpenGL returns primitives as numbers instead of drawing pixels. With GL_2D a
  // point takes three values, its token, x and y, hence the loop's step of 3. The buffer must be
  // given before the mode is entered, and leaving the mode returns the number of values.
  auto countPoints = [&](int width, int height, int step, ErrorValue& result) {
    std::vector<GLfloat> feedback(4096);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_2D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    result = grid.render(width, height, step);
    const GLint values = glRenderMode(GL_RENDER);
    int points = 0;
    for (GLint i = 0; i < values; i += 3) points += feedback[i] == GL_POINT_TOKEN ? 1 : 0;
    return points;
  };
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 64, 0, 64, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ErrorValue result;
  // x takes 0 and 2 and y only 0, which makes two points; 9 by 9 in steps of 3 gives 3 * 3 = 9.
  EXPECT_EQ(countPoints(4, 2, 2, result), 2);
  EXPECT_FALSE(result.isError);
  EXPECT_EQ(countPoints(4, 2, 2, result), 2);
  EXPECT_EQ(countPoints(9, 9, 3, result), 9);
  EXPECT_EQ(countPoints(0, 5, 1, result), 0);
  EXPECT_FALSE(result.isError);
  EXPECT_EQ(countPoints(4, 4, 0, result), 0);
  EXPECT_EQ(result.message, "Error rendering texture point grid.\n  - Invalid point grid step 0.");
}

TEST_F(GlTest, GuardsRestoreStateInReverseOrder) {
  auto depth = [](GLenum which) {
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
  };
  glDisable(GL_BLEND);
  const GLint attributes = depth(GL_ATTRIB_STACK_DEPTH);
  const GLint matrices = depth(GL_MODELVIEW_STACK_DEPTH);
  {
    sefra::scoped_attrib outer(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    {
      sefra::scoped_attrib inner(GL_ENABLE_BIT);
      sefra::scoped_matrix matrix;
      // The inner guard saved blending as enabled and the outer one as disabled, so leaving the
      // two scopes must give on, then off. Without this call the inner restore would change
      // nothing that the test could see.
      glDisable(GL_BLEND);
      EXPECT_EQ(depth(GL_ATTRIB_STACK_DEPTH), attributes + 2);
      EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), matrices + 1);
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
  }
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(depth(GL_ATTRIB_STACK_DEPTH), attributes);
  EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), matrices);
}
